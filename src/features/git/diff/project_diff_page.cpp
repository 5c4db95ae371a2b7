/*
 * Builds the project diff page's element tree from the panel's state on each call.
 * project_diff_page_view stacks the toolbar, the commit header, the stash bar and then one body:
 * an error, a spinner, an empty message or the row list. Drawing also writes state:
 * known_clipboard keeps the clipboard's text in diff_view, and sync_list keeps page.list in step
 * with the rows, so both must see the same state objects from one call to the next. Clicks change
 * the app later, through the ViewUpdate handle and the collection_git functions.
 */
#include "features/git/diff/project_diff_page.h"

#include "components/button.h"
#include "components/click.h"
#include "components/icon_button.h"
#include "components/spinner_icon.h"
#include "components/text_lines.h"
#include "domain/git/commit_text.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/diff_rows.h"
#include "features/git/diff/diff_toolbar.h"
#include "features/git/diff/project_diff_actions.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/remote_button.h"
#include "features/git/panel_update.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/bar_tooltip.h"

#include <memory>
#include <string>
#include <string_view>

namespace selvor::ui::git_diff {
namespace {

namespace cg = collection_git;
using ::selvor::git::DiffScope;

gui::Div commit_meta_text(std::string text, gui::Hsla colour) {
  return gui::div().text_size(12).text_color(colour).child(gui::text(std::move(text)));
}

// Sets no height, padding or gap, so callers chain their own. The hover colour is copied into the
// closure, which therefore doesn't depend on how long `c` lives.
gui::Div hover_button(std::string id, const DiffColors &c) {
  return gui::div()
      .id(std::move(id))
      .flex_row()
      .flex_none()
      .items_center()
      .justify_center()
      .rounded(4)
      .cursor(gui::CursorStyle::pointing_hand)
      .hover([h = c.git.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
}

// A comparison with a base is answered first, so the scope has no say in the text while
// target.base is set.
std::string empty_message(const cg::ProjectDiffPage &page) {
  if (page.target.base)
    return "No changes against the default branch";
  switch (page.target.scope) {
  case DiffScope::staged:
    return "No staged changes";
  case DiffScope::unstaged:
    return "No unstaged changes";
  // Head shares the text after the switch, which also serves as the return for any value the cases
  // don't name.
  case DiffScope::head:
    break;
  }
  return "No uncommitted changes";
}

// Shown once the files have loaded and there are none. `column` is extended in place: each child()
// call adds to it, so the order of the statements is the order on screen, from message to remote
// line to Close button.
gui::AnyElement empty_state(const cg::GitPanelState &git, const ProjectDiffPageInputs &in,
                            const cg::ProjectDiffPage &page, const DiffColors &c,
                            const ShellColors &shell, const shell::ViewUpdate &update) {
  auto column = gui::div()
                    .id("git-diff-empty")
                    .flex_col()
                    .grow()
                    .items_center()
                    .justify_center()
                    .gap(4)
                    .child(gui::div()
                               .id("git-diff-empty-message")
                               .text_size(14)
                               .text_color(c.git.text)
                               .child(gui::text(empty_message(page))));
  if (!git.remotes.empty())
    column.child(git::render_remote_status_button(git, in.animations, shell, c.git,
                                                  git::panel_update_of(update), true));
  else
    // Without a remote there is nothing to be up to date with.
    column.child(gui::div()
                     .id("git-diff-empty-no-remote")
                     .text_size(14)
                     .text_color(c.git.text)
                     .child(gui::text("No remote is set for this repository.")));
  // The Ctrl+W text is a hint inside the button. What is wired here is the left click, which
  // closes the page.
  column.child(components::on_left_click(
                   hover_button("git-diff-empty-close", c).mt(4).h(22).px(4).gap(4),
                   left_click(update, [](SelvorApp &a) { cg::close_project_diff_page(a); }))
                   .child(gui::div().text_size(14).text_color(c.git.text).child(gui::text("Close")))
                   .child(gui::div()
                              .text_size(12)
                              .text_color(c.git.text_placeholder)
                              .child(gui::text("Ctrl+W"))));
  return column;
}

// The clipboard is read only when the Copy SHA button shows and when the window comes back to
// the front; in between, what this window wrote is what it holds. A read asks the clipboard's
// owner and may wait.
const std::optional<std::string> &known_clipboard(cg::GitPanelState &git, gui::Window &window) {
  auto &view = git.diff_view;
  const bool active = window.is_active();
  // Reads on the change from inactive to active, not on each draw. With window_active false and
  // the window in front, this call reads and the next one doesn't. project_diff_page_view clears
  // the flag to force a new read.
  if (active && !view.window_active) {
    if (auto item = window.app().platform().read_from_clipboard())
      view.clipboard_text = item->text();
    else
      view.clipboard_text.reset();
  }
  // Stored after the test above, which needs the previous call's value. The returned reference
  // points into git.diff_view, so a later read can change what it shows.
  view.window_active = active;
  return view.clipboard_text;
}

// Needs page.commit_header to be set, since it is dereferenced unchecked; project_diff_page_view
// tests that and a non-empty sha first. The message is split into subject and body: the body
// decides whether there is a fold button, and description_expanded whether the body is drawn.
gui::AnyElement commit_header(cg::GitPanelState &git, const cg::ProjectDiffPage &page,
                              const DiffColors &c, const ShellColors &shell, gui::Window &window,
                              const shell::ViewUpdate &update) {
  const auto &detail = *page.commit_header;
  const auto [subject, body] = ::selvor::git::split_commit_message(detail.message);
  const bool expanded = page.description_expanded;

  auto name_row = gui::div().flex_row().items_center().gap(4).child(
      gui::div().text_size(14).text_color(c.git.text).child(gui::text(detail.author_name)));
  if (!body.empty())
    name_row.child(components::on_left_click(
        components::icon_button("git-commit-header-fold",
                                expanded ? "icons/stock/fold_vertical.svg"
                                         : "icons/stock/expand_vertical.svg",
                                c.git.text_placeholder, c.git.element_hover, {22, 14, 4})
            .tooltip(git::text_tooltip(c.git, expanded ? "Fold Commit Description"
                                                       : "Expand Commit Description")),
        left_click(update, cg::toggle_commit_description)));
  auto meta = gui::div().flex_row().items_center().gap(6).min_w(0).child(
      commit_meta_text(::selvor::git::local_short_date_text(detail.time), c.git.text_placeholder)
          .id("git-commit-header-date")
          .flex_none());
  // The date keeps its width while the address gives way: with min_w(0), shrink and the ellipsis,
  // a long address is cut on one line instead of widening the header.
  if (!detail.author_email.empty())
    meta.child(commit_meta_text("\u2022", c.git.text_placeholder).flex_none().opacity(0.5f))
        .child(commit_meta_text(detail.author_email, c.git.text_placeholder)
                   .id("git-commit-header-email")
                   .min_w(0)
                   .shrink()
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .text_ellipsis());
  // The avatar sits in a cell 94 wide. The message row below starts with an empty cell of the same
  // width, so the subject lines up under the author's name; change both together.
  auto left =
      gui::div()
          .flex_row()
          .items_center()
          .min_w(0)
          .child(gui::div().w(94).flex_none().flex_row().justify_center().child(
              git::render_commit_avatar("git-commit-header-avatar", 40, git::avatar_source(git),
                                        detail.sha, detail.author_email, c.git)))
          .child(gui::div().flex_col().min_w(0).child(std::move(name_row)).child(std::move(meta)));
  auto top =
      gui::div().flex_row().w_full().items_center().justify_between().pr(10).child(std::move(left));
  // A stash page gets no Copy SHA button, and so no clipboard read either.
  if (!page.stash) {
    // An empty optional never equals a string, so a clipboard without text shows the copy icon.
    // The check mark appears while the known clipboard text is exactly this sha, whoever put it
    // there.
    const bool copied = known_clipboard(git, window) == detail.sha;
    top.child(
        components::on_left_click(
            hover_button("git-commit-header-copy-sha", c)
                .h(22)
                .px(4)
                .gap(4)
                .tooltip(lines_tooltip({"Copy Commit SHA", detail.sha}, shell)),
            [update, sha = detail.sha](gui::Window &w) {
              // The sha was copied into the closure because the click comes after this function
              // has returned, when the page may show another commit. note_copied_text then tells
              // the app what was written, as the clipboard isn't read again while the window stays
              // in front.
              w.app().platform().write_to_clipboard(sha);
              update(
                  [&](SelvorApp &a, gui::Context<SelvorApp> &) { cg::note_copied_text(a, sha); });
            })
            .child(gui::svg(copied ? "icons/stock/check.svg" : "icons/stock/copy.svg")
                       .size(14)
                       .color(copied ? c.created : c.git.text_placeholder))
            .child(gui::div().text_size(14).text_color(c.git.text).child(gui::text("Commit SHA"))));
  }
  auto header = gui::div()
                    .id("git-commit-header")
                    .flex_col()
                    .w_full()
                    .flex_none()
                    .py(10)
                    .gap(8)
                    .bg(c.git.editor_background)
                    .border(gui::layout::Edges{0, 0, 1, 0})
                    .border_color(c.git.border_variant)
                    .child(std::move(top));
  if (!subject.empty()) {
    auto block = gui::div()
                     .id("git-commit-header-message")
                     .flex_col()
                     .grow()
                     .shrink()
                     .basis(0)
                     .min_w(0)
                     .text_size(14)
                     .text_color(c.git.text)
                     .child(gui::div().child(gui::text(subject)));
    // Folded, the block is cut to a fixed 25.888. Otherwise it grows with its text up to 310.656,
    // twelve times that height (12 x 25.888), and scrolls beyond it. A message without a body
    // takes the second path even when not expanded, so a long subject can still wrap and be read
    // whole.
    if (!body.empty() && !expanded)
      block.h(25.888f).overflow_hidden();
    else
      block.max_h(310.656f).overflow_y_scroll();
    // The body is added only when expanded; folding leaves it out of the tree instead of merely
    // clipping it.
    if (expanded && !body.empty())
      block.child(components::message_lines(body).id("git-commit-header-body").mt(8));
    header.child(gui::div()
                     .flex_row()
                     .w_full()
                     .pr(10)
                     .child(gui::div().w(94).flex_none())
                     .child(std::move(block)));
  }
  return header;
}

// The action is captured by value and runs on whichever stash the page shows at the time of the
// click, since no stash is passed along.
gui::Div stash_button(std::string id, const char *label, const DiffColors &c,
                      const shell::ViewUpdate &update, cg::StashAction action) {
  const components::ButtonLook look{.height = 22,
                                    .padding_x = 4,
                                    .border = 1,
                                    .border_color = c.git.border_variant,
                                    .fill = c.git.element_background,
                                    .text = c.git.text,
                                    .text_size = 12,
                                    .centred = true,
                                    .hover_fill = c.git.element_hover,
                                    .hover_border = c.git.border};
  return components::on_left_click(
      components::button(std::move(id), label, look),
      left_click(update, [action](SelvorApp &a) { cg::act_on_viewed_stash(a, action); }));
}

// The labels and the enum differ in one place: Pop runs StashAction::restore.
gui::AnyElement stash_bar(const DiffColors &c, const shell::ViewUpdate &update) {
  return gui::div()
      .id("git-stash-page-bar")
      .flex_row()
      .w_full()
      .flex_none()
      .items_center()
      .py(4)
      .px(8)
      .gap(6)
      .bg(c.git.editor_background)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.git.border)
      .child(stash_button("git-stash-page-apply", "Apply", c, update, cg::StashAction::apply))
      .child(stash_button("git-stash-page-pop", "Pop", c, update, cg::StashAction::restore))
      .child(stash_button("git-stash-page-drop", "Drop", c, update, cg::StashAction::drop));
}

// The list state follows the rows: measured again after a rebuild, at the same place.
void sync_list(cg::ProjectDiffPage &page) {
  auto &list = page.list;
  // The generation catches a rebuild that ends with the same number of rows, which the count alone
  // would miss; the count catches a list that doesn't match its rows for another reason.
  if (page.list_generation != page.rows_generation || list.item_count() != page.rows.size()) {
    // Taken before the reset so the place can be put back after it. The row is clamped to the new
    // end: with row 35 on top and 20 rows left, the list goes to row 19. The check for empty rows
    // keeps size() - 1 from wrapping round.
    const std::size_t top = list.top_item();
    const float offset = list.top_offset();
    list.reset(page.rows.size());
    if (!page.rows.empty())
      list.scroll_to(std::min(top, page.rows.size() - 1), offset);
    page.list_generation = page.rows_generation;
  }
  // A requested row is handled after the restored place, so the request wins. The exchange clears
  // it even when it is out of range, so it is tried once and can't pull the list back on later
  // draws.
  if (const auto row = std::exchange(page.scroll_to_row, std::nullopt);
      row && *row < page.rows.size())
    list.scroll_to(*row);
}

} // namespace

// Draws nothing when no project diff is open. in.colors must not be null, as it is dereferenced
// for the whole page.
gui::AnyElement project_diff_page_view(cg::GitPanelState &git, const ProjectDiffPageInputs &in,
                                       const ShellColors &shell, gui::Window &window,
                                       const shell::ViewUpdate &update) {
  if (!git.project_diff)
    return gui::div();
  // The open panel starts the menus' keyboard frame; without it the page does.
  if (!git.panel_open)
    cg::begin_menu_nav_frame(cg::any_git_popover_open(git));
  auto &page = *git.project_diff;
  // This context is copied into the list's row callback, so it carries a pointer to the panel
  // state and shares ownership of the colours. `c` refers to the colours it holds.
  DiffRowContext rows_cx{&git, in.colors, update};
  const DiffColors &c = *rows_cx.colors;
  // Both totals stay at 0 until the files are loaded, and the toolbar is drawn with them all the
  // same.
  std::uint64_t added = 0, removed = 0;
  if (page.files)
    for (const auto &f : *page.files) {
      added += f.added;
      removed += f.removed;
    }
  auto root = gui::div()
                  .id("git-project-diff")
                  .flex_col()
                  .w_full()
                  .h_full()
                  .grow()
                  .min_w(0)
                  .min_h(0)
                  .bg(c.git.editor_background)
                  .child(render_project_diff_toolbar(rows_cx, added, removed));
  if (page.commit_header && !page.commit_header->sha.empty())
    root.child(commit_header(git, page, c, shell, window, rows_cx.update));
  if (!page.commit_header || page.stash)
    // The Copy SHA button reads the clipboard once when it shows again.
    git.diff_view.window_active = false;
  if (page.stash)
    root.child(stash_bar(c, rows_cx.update));
  // The order of these tests matters. An error hides files that may be loaded, unset files mean
  // loading is still going on, and only a loaded but empty list may claim that there are no
  // changes.
  if (page.load_error) {
    root.child(gui::div()
                   .id("git-diff-error")
                   .flex_row()
                   .grow()
                   .items_center()
                   .justify_center()
                   .text_size(12.5f)
                   .text_color(c.git.error)
                   .child(gui::text(*page.load_error)));
  } else if (!page.files) {
    root.child(gui::div().flex_row().grow().items_center().justify_center().gap(6).child(
        components::spinner_icon("git-diff-loading", in.animations, shell)));
  } else if (page.files->empty()) {
    root.child(empty_state(git, in, page, c, shell, rows_cx.update));
  } else {
    // Must run before the list is built, so that the row numbers handed to render_diff_row match
    // page.rows.
    sync_list(page);
    root.child(
        gui::div()
            .id("git-diff-files")
            .flex_col()
            .grow()
            .min_h(0)
            .child(gui::list("git-diff-list", page.list, [rows_cx](std::size_t i, gui::Window &) {
                     return render_diff_row(rows_cx, i);
                   }).size_full()));
  }
  // A file header's menu is the panel's; the page draws it while the panel is closed.
  if (!git.panel_open)
    if (auto menu = git::changes_context_menu(git, in.panel_menu, c.git,
                                              git::panel_update_of(rows_cx.update)))
      root.child(std::move(*menu));
  return root;
}

} // namespace selvor::ui::git_diff
