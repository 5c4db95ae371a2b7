/*
 * Turns the git panel's state into elements: the tabs, a notice or a list for the body, the
 * summary bar, the commit controls, the footer lines and the resize handle. Each builder reads the
 * state at the moment of drawing, and its press handlers change nothing themselves: they hand a
 * function to `update`, which gives it the app to act on. Menus and pickers are not kept alive
 * here; they are built anew whenever the state says they are open. `panel_notice` and
 * `commit_button_look` only decide what to say, and their results are what `notice_column` and
 * `commit_button` draw. The two list builders take the state mutable, because they bring its list
 * state in line with the rows before drawing.
 */
#include "features/git/panel/git_panel_view.h"
#include "components/button.h"
#include "components/click.h"
#include "components/icon_button.h"
#include "features/git/panel/git_panel_parts.h"

#include "components/menu_card.h"
#include "components/text_lines.h"
#include "domain/git/co_authors.h"
#include "features/git/changes_list.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/changes_tree.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/panel/history_rows.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel_actions.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/shell_colors.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace selvor::ui::git {

namespace cg = collection_git;

// Without a repository this notice stands in for both tabs' bodies, so the History tab never
// says so itself.
std::optional<PanelNotice> panel_notice(const PanelNoticeInputs &in) {
  // The tests run from the most basic need to the least, and the first that fails names the
  // message, so a missing git is reported before a missing repository. With a target, git, a
  // repository, a status and 3 entries no test matches, and nullopt tells the caller that there is
  // no notice to show.
  PanelNotice n;
  if (!in.has_target)
    n.message = "Open a collection from a folder to use Git";
  else if (!in.git_available)
    n.message = "git was not found on PATH";
  else if (in.not_a_repository)
    n.message = "No Git Repositories";
  else if (!in.has_status)
    n.message = "Reading repository\u2026";
  else if (in.entry_count == 0)
    n.message = "No changes to commit";
  else
    return std::nullopt;
  // The offer is withdrawn while an operation runs, so that a second press cannot start another
  // one on top of it.
  n.initialize = in.has_target && in.not_a_repository && !in.operation_running;
  // Offered only beside a clean status, and only when both branch names are known; they are tested
  // before being dereferenced. On "feature" with default "main" it is true, on "main" itself there
  // is nothing to compare and it is false.
  n.view_branch_diff = in.has_status && in.entry_count == 0 && in.branch &&
                       in.default_branch_for_branch && *in.default_branch_for_branch != *in.branch;
  return n;
}

namespace {

// Counts the entries with something in the index. `x` is the index column of git's short status: a
// space means nothing staged, '?' untracked and 'U' unmerged. An entry staged and then edited
// again still counts. For x values 'M', ' ' and '?' the result is 1.
std::size_t staged_count(const std::vector<::selvor::git::StatusEntry> &entries) {
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const ::selvor::git::StatusEntry &e) {
        // The conflict test is needed besides 'U', since conflicts such as "AA" or "DD" have no
        // 'U' in the index column and would pass for staged entries.
        return e.x != U' ' && e.x != U'?' && e.x != U'U' && !::selvor::git::entry_in_conflict(e);
      }));
}

} // namespace

namespace {

// Draws one tab. `history` is the tab that a press chooses, while `selected` is only how this one
// looks now. A null `count` leaves the number out.
gui::AnyElement render_git_panel_tab(const char *id, const char *label,
                                     std::optional<std::size_t> count, bool selected, bool history,
                                     const char *tip, const char *key, const GitColors &c,
                                     const GitUpdate &update) {
  // Growing from a basis of 0 shares the row's width evenly, whatever the length of the labels.
  // The border width is set here for both states and only its colour differs below, so the label
  // does not shift when the selection changes.
  auto tab =
      gui::div()
          .id(id)
          .accessible({.role = gui::AccessRole::page_tab, .name = label, .selected = selected})
          .flex_row()
          .grow()
          .shrink()
          .basis(0)
          .h_full()
          .overflow_hidden()
          .items_center()
          .justify_center()
          .py(4)
          .gap(4)
          .cursor(gui::CursorStyle::pointing_hand)
          .border(gui::layout::Edges{0, 0, 1, 0})
          .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .tooltip(text_tooltip(c, tip, key))
          .on_mouse_down(gui::MouseButton::left,
                         [update, history](const gui::MouseDownEvent &, gui::Window &w) {
                           w.stop_propagation();
                           // The inner function refers to `history` inside this handler, so it is
                           // meant to be run by `update` during the press and not stored for
                           // later.
                           update([&](SelvorApp &a) { cg::choose_panel_tab(a, history); });
                         });
  // The selected tab hides its border and so runs into the body below it. The other is dimmed by
  // multiplying the theme's own alpha, which keeps a translucent theme translucent: 1.0 becomes
  // 0.6 and 0.5 becomes 0.3.
  if (selected)
    tab.border_color(gui::transparent_black());
  else
    tab.bg(c.editor_background.with_alpha(c.editor_background.a * 0.6f))
        .border_color(c.border.with_alpha(c.border.a * 0.6f));
  // The zero minimum width lets the label shrink below its text and end in an ellipsis, while the
  // count after it is `flex_none` and keeps its full width.
  tab.child(gui::div()
                .min_w(0)
                .overflow_hidden()
                .whitespace_nowrap()
                .text_ellipsis()
                .text_size(14)
                .text_color(selected ? c.text : c.text_muted)
                .child(gui::text(label)));
  if (count)
    tab.child(gui::div()
                  .flex_none()
                  .whitespace_nowrap()
                  .text_size(12)
                  .text_color(c.text_muted)
                  .child(gui::text("(" + std::to_string(*count) + ")")));
  return tab;
}

} // namespace

// Without the zero minimum width a flex row would hold the text at its full length and the
// ellipsis would not appear. It returns a plain Div so that callers can add to it, as the
// last-commit row does with an id, a hover fill and a press.
gui::Div cut_text(std::string text, const GitColors &c) {
  return gui::div()
      .min_w(0)
      .overflow_hidden()
      .whitespace_nowrap()
      .text_ellipsis()
      .text_size(12)
      .text_color(c.text)
      .child(gui::text(std::move(text)));
}

gui::AnyElement tab_row(const cg::GitPanelState &git, const GitColors &c, const GitUpdate &update) {
  // A status not read yet and a status without entries both give 0, which is passed on as no count
  // at all, so the tab reads "Changes" and not "Changes (0)".
  const std::size_t count = git.status ? git.status->entries.size() : 0;
  return gui::div()
      .id("git-tabs")
      .accessible({.role = gui::AccessRole::page_tab_list, .name = "Git"})
      .flex_row()
      .w_full()
      .h(32)
      .flex_none()
      .child(render_git_panel_tab("git-tab-changes", "Changes",
                                  count ? std::optional<std::size_t>(count) : std::nullopt,
                                  !git.history_tab, false, "Toggle Changes Tab", "1", c, update))
      .child(render_git_panel_tab("git-tab-history", "History", std::nullopt, git.history_tab, true,
                                  "Toggle History Tab", "2", c, update));
}

gui::AnyElement notice_column(const PanelNotice &n, const GitColors &c, const GitUpdate &update) {
  auto col = gui::div()
                 .id("git-notice-column")
                 .flex_col()
                 .grow()
                 .min_h(0)
                 .items_center()
                 .justify_center()
                 .gap(6)
                 // A message that wraps in the narrow panel keeps off its sides, its lines centred.
                 .px(12)
                 .child(gui::div()
                            .id("git-panel-message")
                            .text_center()
                            .text_size(14)
                            .text_color(c.text_muted)
                            .child(gui::text(n.message)));
  // The buttons follow the flags alone, not the message, so the wording can change without
  // touching them.
  if (n.view_branch_diff)
    col.child(git_button("git-view-branch-diff", "View Branch Diff", c,
                         act(update, [](SelvorApp &a) { cg::compare_with_default_branch(a); }))
                  .tooltip(text_tooltip(c, "Compare this branch with the default branch")));
  if (n.initialize)
    col.child(git_button("git-init", "Initialize Repository", c,
                         act(update, [](SelvorApp &a) { cg::start_init(a); }))
                  .tooltip(text_tooltip(c, "git init")));
  return col;
}

namespace {

namespace {

// The list shows the row the keys moved to, moving as little as it must.
void reveal_history_row(cg::GitPanelState &git) {
  // The request is taken out of the state as it is read, so it acts once. Left in place, it would
  // pull the list back to that row on each redraw and fight the user's own scrolling. A row past
  // the end is dropped in the same way.
  const auto row = std::exchange(git.history_scroll_to_row, std::nullopt);
  auto &list = git.view.history_list;
  if (!row || *row >= list.item_count())
    return;
  const std::size_t top = list.top_item();
  // The row lies above the view, or it is the top row with part of it scrolled off. Either way it
  // is brought to the top edge.
  if (*row < top || (*row == top && list.top_offset() > 0)) {
    list.scroll_to(*row);
    return;
  }
  // Works out where the row's lower edge lies, measured from the top of the view. With top row 4
  // scrolled off by 10, rows 30 high and row 6 wanted, that is -10 + 3 * 30 = 80. In a view of 70
  // the list moves by 10; in a view of 80 or more it stays where it is.
  float bottom = -list.top_offset();
  for (std::size_t i = top; i <= *row; ++i)
    bottom += list.height_of(i);
  // A height of 0 gives nothing to measure against, so the list is then left alone.
  const float view = list.viewport_height();
  if (view > 0 && bottom > view)
    list.scroll_by(bottom - view);
}

} // namespace

// Carries the same id as the box around the real list in `history_body`; only one of the two is
// drawn at a time.
gui::AnyElement history_notice_text(const GitColors &c, std::string text) {
  return gui::div()
      .id("git-history")
      .flex_row()
      .grow()
      .shrink()
      .basis(0)
      .items_center()
      .justify_center()
      .text_size(14)
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

} // namespace

// The states are tested in order: error, still loading, empty, then the list. The error comes
// first, so it hides rows that were loaded earlier and is not mistaken for loading that never
// ends.
gui::AnyElement history_body(cg::GitPanelState &git, const GitColors &c, const GitUpdate &update) {
  if (git.history_error)
    return gui::div()
        .flex_col()
        .grow()
        .items_center()
        .justify_center()
        .gap(4)
        .child(gui::div()
                   .text_size(14)
                   .text_color(c.text_muted)
                   .child(gui::text("Failed to load commit history")))
        .child(gui::div()
                   .id("git-history-error")
                   .text_size(11)
                   .text_color(c.text_muted.with_alpha(c.text_muted.a * 0.8f))
                   .child(gui::text(*git.history_error)));
  if (!git.history_loaded)
    return history_notice_text(c, "Loading Commit History\u2026");
  if (git.history.empty())
    return history_notice_text(c, "No commits yet");
  const std::size_t n = git.history.size();
  // Once the commits reach the limit the list gets one row more than there are commits. With a
  // limit of 50, 49 commits give 49 rows and 50 give 51. That last index has no commit behind it,
  // so `render_history_row` must not use it to index into `rows`.
  const std::size_t count = n >= git.view.history_limit ? n + 1 : n;
  // Reset only when the count has changed, so a redraw with as many rows leaves the list state as
  // it was. This has to come before `reveal_history_row`, which checks its row against the list's
  // count and would drop a request for a row that was just added.
  if (git.view.history_list.item_count() != count)
    git.view.history_list.reset(count);
  reveal_history_row(git);
  // Gathers what a row needs into one value that the row callback keeps, so the callback does not
  // reach back into the panel's state. Without a status no commit counts as ahead and there is no
  // root.
  HistoryRowContext hc;
  hc.selection = git.view.history_selection;
  hc.keyboard_selection = git.view.history_keyboard_selection;
  hc.ahead = git.status ? git.status->header.ahead : 0;
  hc.root = git.status ? std::optional<std::string>(git.status->root) : std::nullopt;
  hc.colors = c;
  hc.update = update;
  hc.avatars = avatar_source(git);
  hc.details = git.commit_details;
  // The commits are copied once into shared, constant storage. Copies of the callback then share
  // that one vector, and a later change to `git.history` cannot alter it while rows are being
  // drawn.
  auto rows = std::make_shared<const std::vector<::selvor::git::CommitRow>>(git.history);
  return gui::div()
      .id("git-history")
      .flex_col()
      .grow()
      .min_h(0)
      .child(gui::list("git-history-list", git.view.history_list,
                       [rows, hc](std::size_t i, gui::Window &w) {
                         return render_history_row(hc, *rows, i, w);
                       })
                 .size_full());
}

// `rows` must not be null, as its size is read at once. The list state is reset only when that
// size changes, so other redraws leave it alone.
gui::AnyElement changes_list(cg::GitPanelState &git,
                             const std::shared_ptr<const cg::ChangesRowList> &rows,
                             bool list_focused, const GitColors &c, const GitUpdate &update) {
  if (git.view.changes_list.item_count() != rows->rows.size())
    git.view.changes_list.reset(rows->rows.size());
  // Unlike the shared `rows`, the state is captured as a bare pointer, so it has to outlive the
  // element built here.
  const cg::GitPanelState *self = &git;
  // The right press is handled on the box around the list, which grows to fill the body, so it
  // also works in the space below the last row.
  return gui::div()
      .id("git-entries")
      .flex_col()
      .grow()
      .min_h(0)
      .min_w(0)
      .child(gui::list("git-entries-list", git.view.changes_list,
                       [self, list_focused, rows, c, update](std::size_t i, gui::Window &) {
                         return render_changes_row(*self, list_focused, rows, i, c, update);
                       })
                 .size_full())
      .on_mouse_down(gui::MouseButton::right, open_panel_menu_on_press(update));
}

namespace {

// The check for entries matters because `all_of` is true for an empty range: without it a clean
// repository would offer "Unstage All".
bool all_staged(const cg::GitPanelState &git) {
  return git.status && !git.status->entries.empty() &&
         std::all_of(git.status->entries.begin(), git.status->entries.end(),
                     cg::entry_fully_staged);
}

} // namespace

gui::AnyElement summary_bar(const cg::GitPanelState &git,
                            const std::optional<cg::ChangesMenuState> &stage_menu_state,
                            const GitColors &c, const GitUpdate &update) {
  const bool no_entries = !git.status || git.status->entries.empty();
  const bool staged = all_staged(git);
  // Sums the added and removed lines over all counted files: {10, 2} and {5, 1} give 15 and 3.
  // With the stats switched off both stay 0 and the loop is skipped.
  std::uint64_t added = 0, removed = 0;
  if (git.prefs.diff_stats)
    for (const auto &[_, counts] : git.diff_line_counts) {
      added += counts.first;
      removed += counts.second;
    }
  // In a narrow panel the label gives way, never the counts beside it.
  auto view_diff = gui::div()
                       .id("git-view-diff")
                       .flex_row()
                       .shrink(1)
                       .min_w(22)
                       .overflow_hidden()
                       .whitespace_nowrap()
                       .items_center()
                       .gap(4)
                       .h(22)
                       .px(4)
                       .rounded(4)
                       .text_size(12)
                       .text_color(c.text)
                       .tooltip(text_tooltip(c, "View Diff", "Ctrl+G D"))
                       .child(gui::svg("icons/stock/diff.svg").size(14).color(c.text_muted))
                       .child(gui::div().min_w(0).overflow_hidden().text_ellipsis().child(
                           gui::text("View Diff")));
  // With nothing changed the button is still drawn but gets no pointer, hover or press. A running
  // operation does not disable it, as it only opens a view.
  if (!no_entries)
    view_diff.cursor(gui::CursorStyle::pointing_hand)
        .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
        .on_mouse_down(gui::MouseButton::left,
                       [update](const gui::MouseDownEvent &, gui::Window &w) {
                         w.stop_propagation();
                         update([](SelvorApp &a) { cg::open_uncommitted_diff(a); });
                       });
  auto left = gui::div().flex_row().items_center().gap(4).min_w(0).overflow_hidden().child(
      std::move(view_diff));
  if (git.prefs.diff_stats && (added || removed))
    left.child(diff_stat_counts(added, removed, c).id("git-changes-diff-stat-total").flex_none());

  // Staging is held back while an operation runs as well as when there is nothing to stage. The
  // same value drives the accessible state, the text colour, the cursor and whether a press is
  // attached, so these cannot disagree.
  const bool live = !git.operation && !no_entries;
  auto stage_all = gui::div()
                       .id("git-stage-all")
                       .accessible({.role = gui::AccessRole::push_button, .disabled = !live})
                       .flex_row()
                       .flex_none()
                       .whitespace_nowrap()
                       .items_center()
                       .h(22)
                       .px(6)
                       .text_size(12)
                       .text_color(live ? c.text : c.text_placeholder)
                       .rounded(gui::Corners<float>{4, 0, 0, 4})
                       .border(1)
                       .border_color(c.border_variant)
                       .tooltip(text_tooltip(c, staged ? "git reset" : "git add --all"))
                       .child(gui::text(staged ? "Unstage All" : "Stage All"));
  if (live)
    stage_all.cursor(gui::CursorStyle::pointing_hand)
        .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
        .on_mouse_down(gui::MouseButton::left,
                       [update, staged](const gui::MouseDownEvent &, gui::Window &w) {
                         w.stop_propagation();
                         // `staged` is the value from the time of drawing, so a press does what
                         // the label said: under "Stage All" it passes true, under "Unstage All"
                         // false.
                         update([&](SelvorApp &a) { cg::stage_all_entries(a, !staged); });
                       });
  else
    stage_all.cursor(gui::CursorStyle::not_allowed);
  // The chevron does not depend on `live`, so the stage menu can be opened even while the main
  // part is disabled.
  auto chevron = split_chevron(
      "git-stage-all-menu", "Stage options", git.view.stage_menu_open, c,
      [update](gui::Window &) { update([](SelvorApp &a) { cg::toggle_stage_menu(a); }); },
      components::Acts::on_press);
  // `relative` makes this the box that the menu's `top` and `right` are measured from. The menu
  // sits in a holder of size 0, so opening it does not widen or move the row. Both the open flag
  // and the entries are needed; the flag alone draws no card.
  auto split = gui::div()
                   .relative()
                   .flex_row()
                   .items_center()
                   .child(std::move(stage_all))
                   .child(std::move(chevron));
  // The card hangs from the chevron's right edge and stays inside the window, whichever side
  // the panel is docked on.
  if (git.view.stage_menu_open && stage_menu_state)
    split.child(gui::div().absolute().top(24).right(0).size(0).child(gui::anchored_here(
        {0, 0}, gui::AnchorCorner::top_right, 8, stage_menu(*stage_menu_state, c, update))));
  auto options = git_icon_button("git-view-options", "filter.svg", c,
                                 act(update, [](SelvorApp &a) { cg::toggle_view_options(a); }))
                     .tooltip(text_tooltip(c, "View Options"));
  if (git.view.view_options_open)
    options.bg(c.element_selected);
  // Placed like the stage menu but from the left edge, as a card that opens to the right of its
  // button. It needs no entries from the caller, since its content comes from `git.prefs`.
  auto options_box = gui::div().relative().child(std::move(options));
  if (git.view.view_options_open)
    options_box.child(gui::div().absolute().top(24).left(0).size(0).child(gui::anchored_here(
        {0, 0}, gui::AnchorCorner::top_left, 8, render_view_options_menu(git.prefs, c, update))));
  return gui::div()
      .id("git-changes-summary")
      .flex_row()
      .w_full()
      .min_h(32)
      .flex_none()
      .pl(4)
      .pr(8)
      .gap(4)
      .items_center()
      .justify_between()
      .child(std::move(left))
      .child(std::move(options_box))
      .child(std::move(split));
}

namespace {

// A notice wraps so that the whole message shows; the status line stays on one line.
gui::AnyElement status_caption_line(std::string id, std::string text, gui::Hsla color,
                                    bool wrap = false) {
  auto line = components::caption_frame(color).id(std::move(id)).flex_none().overflow_hidden();
  if (!wrap)
    line.whitespace_nowrap().text_ellipsis();
  return line.child(gui::text(std::move(text)));
}

} // namespace

// Joins the main part, the chevron and, while open, the menu into one control. `look` usually
// comes from `commit_button_look`; this function checks no commit condition of its own and relies
// on `look.enabled`.
gui::AnyElement commit_button(const cg::GitPanelState &git, const std::string &id,
                              const CommitButtonLook &look, const GitColors &c,
                              const GitUpdate &update,
                              std::function<void(gui::Window &)> on_commit) {
  auto main = split_main(gui::div()
                             .id(id)
                             .accessible({.role = gui::AccessRole::push_button,
                                          .name = look.label,
                                          .disabled = !look.enabled})
                             .grow(),
                         look.enabled ? c.text : c.text_placeholder, look.tooltip, look.enabled, c)
                  .child(gui::text(look.label));
  // A disabled button gets no click at all, and an empty `on_commit` is left out too, because
  // calling an empty std::function throws.
  if (look.enabled && on_commit)
    components::on_left_click(main, std::move(on_commit));
  // The open flag is a single one in the panel's state, while the button takes its id from the
  // caller and can be drawn in more than one place. `holds_menu` picks the one that shows the
  // menu; without it each of them would open its own.
  const bool open = git.view.commit_menu_open && look.holds_menu;
  auto chevron = split_chevron(
      id + "-menu", "Commit options", open, c,
      [update](gui::Window &) { update([](SelvorApp &a) { cg::toggle_commit_menu(a); }); },
      components::Acts::on_click);
  std::optional<gui::AnyElement> menu;
  if (open)
    menu = commit_menu(git, c, update);
  return split_button(std::move(main), std::move(chevron), c, std::move(menu));
}

gui::AnyElement co_author_button(const cg::GitPanelState &git, const std::string &message,
                                 const GitColors &c, const GitUpdate &update) {
  // Read from the message text and not from a stored flag, so the icon and tooltip follow a
  // co-author line that was typed or deleted by hand. The click is the same in both cases.
  const bool has = ::selvor::git::message_has_co_author(message);
  // A 16 px icon in a 20 px box, each icon in its own colour.
  auto icon = gui::svg(has ? "icons/stock/person.svg" : "icons/stock/user_check.svg")
                  .size(16)
                  .color(has ? c.text_accent : c.text_muted);
  auto button =
      components::icon_button("git-coauthor", std::move(icon),
                              components::IconButtonStates{.hover = c.element_hover}, {20, 16, 4})
          .tooltip(text_tooltip(c, has ? "Remove co-authored-by" : "Add co-authored-by"));
  components::on_left_click(button,
                            act(update, [](SelvorApp &a) { cg::toggle_co_author_list(a); }));
  // `co_author_candidates` doubles as the open flag: once set, the picker is shown, even if it
  // holds nothing. The picker's bottom left corner is moved left by its own width, so its right
  // edge meets the button's: for a width of 200 and a button ending at x = 300 it spans 100 to
  // 300. The -4 leaves a small gap above the button.
  auto box = gui::div().relative().child(std::move(button));
  // The list opens upward, its right edge on the button's, and stays inside the window when
  // the panel is narrow or docked at the window's left edge.
  if (git.co_author_candidates)
    box.child(gui::div().absolute().top(-4).right(0).size(0).child(
        gui::anchored_here({-co_author_picker_width, 0}, gui::AnchorCorner::bottom_left, 8,
                           co_author_picker(git, message, c, update))));
  return box;
}

// The button has a zero minimum width as well as its text; both are needed for a long label to be
// cut in a narrow header. `relative` makes it the reference for children placed absolutely inside
// it.
gui::Div header_button(const char *id, std::string label, const GitColors &c) {
  return components::button(id, cut_text(std::move(label), c), header_button_look(c))
      .min_w(0)
      .relative();
}

gui::Div target_menu(const std::vector<::selvor::git::GitTarget> &targets,
                     const std::optional<::selvor::git::GitTarget> &current, const GitColors &c,
                     const ShellColors &sc, const GitUpdate &update) {
  // Set by its bottom edge, so the card grows upward as collections are added.
  auto card = components::menu_card(sc).id("git-target-menu").left(0).bottom(22);
  if (targets.empty())
    return card.child(
        components::caption_row("Open a collection from a folder", c.text_placeholder));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto &t = targets[i];
    // The index makes the id unique even when two collections share a name. The keyboard entry and
    // the highlight test below must use this same id to meet.
    const std::string id = "git-target-" + std::to_string(i);
    // Compared by id and not by name, so of two collections with the same name only the current
    // one is checked.
    const bool chosen = current && current->collection_id == t.collection_id;
    // Registered while drawing, in the order the rows appear, so the keys lead to the same choice
    // as a press. The id is copied into both callbacks because `t` only refers into the caller's
    // vector.
    cg::register_menu_nav_entry(
        id, [cid = t.collection_id](SelvorApp &a) { cg::choose_git_target(a, cid); }, false);
    auto entry = gui::div()
                     .id(id)
                     .flex_row()
                     .items_center()
                     .h(24)
                     .px(6)
                     .gap(6)
                     .rounded(4)
                     .cursor_pointer()
                     .on_mouse_down(gui::MouseButton::left,
                                    on_press(update, [cid = t.collection_id](SelvorApp &a) {
                                      cg::choose_git_target(a, cid);
                                    }));
    // The keyboard highlight wins over the fill of the chosen row, whose check mark still shows
    // it. The chosen row gets no hover fill, which would otherwise replace its own.
    if (cg::is_menu_nav_highlighted(id))
      entry.bg(c.element_hover);
    else if (chosen)
      entry.bg(c.element_selected);
    if (!chosen)
      entry.hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
    // The box is there with or without its check mark, so that all names start at the same x.
    auto mark = gui::div().size(11).flex_none().flex_row().items_center().justify_center();
    if (chosen)
      mark.child(gui::svg("icons/check.svg").size(11).color(c.text_accent));
    card.child(entry.child(std::move(mark))
                   .child(gui::div()
                              .grow()
                              .shrink()
                              .basis(0)
                              .min_w(0)
                              .overflow_hidden()
                              .whitespace_nowrap()
                              .text_ellipsis()
                              .text_size(11.5f)
                              .text_color(c.text)
                              .child(gui::text(t.collection_name))));
  }
  return card;
}

// The footer's lines over the header: the running operation or the last notice, and the
// follow-up actions of the last operation.
void add_footer_notices(gui::Div &col, const cg::GitPanelState &git, const GitColors &c,
                        const GitUpdate &update) {
  // A running operation takes the line and the notice is not drawn meanwhile, though it stays in
  // the state and shows again afterwards unless something has cleared it.
  if (git.operation)
    col.child(status_caption_line("git-status-line", *git.operation + "\u2026", c.text_muted));
  else if (git.notice && !git.notice->empty())
    col.child(gui::div()
                  .id("git-notice")
                  .w_full()
                  .cursor(gui::CursorStyle::pointing_hand)
                  .child(status_caption_line("git-notice-text", *git.notice,
                                             git.notice_is_error ? c.error : c.text_muted, true))
                  .on_mouse_down(gui::MouseButton::left,
                                 [update](const gui::MouseDownEvent &, gui::Window &w) {
                                   w.stop_propagation();
                                   // A press anywhere on the notice dismisses it. The text and its
                                   // time are cleared together so that no time is left without a
                                   // notice, and the follow-up buttons go too, since they need a
                                   // notice to be set.
                                   update([](SelvorApp &a) {
                                     cg::panel(a).notice.reset();
                                     cg::panel(a).notice_at.reset();
                                   });
                                 }));
  // One button per follow-up action of the last operation, in order.
  if (git.notice && !git.remote_output_flags.empty()) {
    auto actions = gui::div()
                       .id("git-notice-actions")
                       .w_full()
                       .flex_row()
                       .items_center()
                       .pr(8)
                       .pb(4)
                       .pl(10)
                       .gap(6);
    // A true flag gives "Create Pull Request" and a false one "View Log", so {true, false} draws
    // both, in that order.
    for (const bool pull_request : git.remote_output_flags) {
      if (pull_request)
        actions.child(git_button("git-notice-create-pr", "Create Pull Request", c,
                                 act(update, [](SelvorApp &a) { cg::open_pull_request_page(a); })));
      else
        actions.child(git_button("git-notice-view-log", "View Log", c,
                                 act(update, [](SelvorApp &a) { cg::show_remote_log(a); })));
    }
    col.child(std::move(actions));
  }
}

// The footer's line under the commit editor: the amend notice, else the last commit.
void add_last_commit_row(gui::Div &col, const cg::GitPanelState &git, const AvatarSource &avatars,
                         const GitColors &c, const GitUpdate &update) {
  const auto top_border = c.border.with_alpha(c.border.a * 0.8f);
  // Amending replaces the last commit's row, so the uncommit button cannot be pressed while that
  // commit is being amended.
  if (git.commit_amend) {
    col.child(
        gui::div()
            .id("git-amend-notice")
            .w_full()
            .flex_row()
            .items_center()
            .justify_between()
            .py(6)
            .px(8)
            .gap(6)
            .border(gui::layout::Edges{1, 0, 0, 0})
            .border_color(top_border)
            .child(gui::div().text_size(12).text_color(c.text).child(
                gui::text("This will update your most recent commit.")))
            .child(git_plain_button("git-amend-cancel", "Cancel", c, act(update, [](SelvorApp &a) {
                                      // The state is fetched again through the app, because `git`
                                      // is constant here and the handler runs later. The commit
                                      // menu is closed along with the mode.
                                      cg::panel(a).commit_amend = false;
                                      cg::panel(a).view.commit_menu_open = false;
                                    }))));
  } else if (git.last_commit) {
    // Copied because the press handler below outlives this call. The second member tells whether
    // the commit has a parent.
    const std::string subject = git.last_commit->first;
    const bool has_parent = git.last_commit->second;
    auto buttons = gui::div().flex_row().items_center().gap(2);
    // The first commit of a repository has no parent to go back to, so it gets no uncommit button.
    // If the commit is known to be on a remote, the tooltip warns of it by name, but the button
    // still works.
    if (has_parent)
      buttons.child(
          git_icon_button("git-uncommit", "undo.svg", c,
                          act(update, [](SelvorApp &a) { cg::request_uncommit(a); }))
              .tooltip(text_tooltip(c, git.pushed_upstream_remote
                                           ? "Uncommit \u00b7 This commit was already pushed to " +
                                                 *git.pushed_upstream_remote + "."
                                           : std::string("Uncommit"))));
    buttons.child(
        git_icon_button("git-history-button", "git_graph.svg", c,
                        act(update, [](SelvorApp &a) { cg::open_graph_from_history_button(a); }))
            .tooltip(text_tooltip(c, "Open Git Graph")));
    CommitCard last_card;
    // Until the short hash is known the card shows "HEAD", which names the same commit.
    last_card.sha = git.head_short_sha.value_or("HEAD");
    last_card.message = subject;
    last_card.avatars = avatars;
    last_card.details = git.commit_details;
    col.child(gui::div()
                  .id("git-last-commit")
                  .w_full()
                  .flex_row()
                  .items_center()
                  .justify_between()
                  .p(6)
                  .gap(6)
                  .border(gui::layout::Edges{1, 0, 0, 0})
                  .border_color(top_border)
                  .child(cut_text(subject, c)
                             .id("git-previous-commit")
                             // The hover fill keeps off the text's first and last letters.
                             .rounded(4)
                             .px(2)
                             .cursor(gui::CursorStyle::pointing_hand)
                             .hover([h = c.element_hover](gui::Style &s) {
                               s.background = gui::Fill::solid(h);
                             })
                             .hoverable_tooltip(commit_card_tooltip(c, std::move(last_card)))
                             .on_mouse_down(
                                 gui::MouseButton::left,
                                 [update, subject](const gui::MouseDownEvent &, gui::Window &w) {
                                   w.stop_propagation();
                                   update([subject](SelvorApp &a) {
                                     cg::open_project_diff(a, "HEAD", subject);
                                   });
                                 }))
                  .child(std::move(buttons)));
  }
}

// The handle over the panel's inner edge; the window shell runs the drag.
gui::AnyElement dock_resize_handle(bool dragging, bool docked_right, const GitColors &c,
                                   const GitUpdate &update) {
  auto line = gui::div().absolute().top(10).bottom(10).left(3).w(2).rounded(2);
  // During a drag the fill is fixed, since the pointer can leave the thin line while the button is
  // held and a hover fill would flicker.
  if (dragging)
    line.bg(c.border_focused);
  else
    line.hover([h = c.border_focused](gui::Style &s) { s.background = gui::Fill::solid(h); });
  auto handle =
      gui::div()
          .id("git-dock-resize")
          .absolute()
          .top(0)
          .bottom(0)
          .w(8)
          .cursor(gui::CursorStyle::column_resize)
          .on_mouse_down(gui::MouseButton::left,
                         [update, docked_right](const gui::MouseDownEvent &e, gui::Window &w) {
                           w.stop_propagation();
                           update([&](SelvorApp &a) {
                             // Passes the x of the press as the drag's starting point, with the
                             // docked side, because the same movement widens a panel on one side
                             // and narrows it on the other.
                             cg::start_panel_resize(a, e.position.x, docked_right);
                           });
                         })
          .child(std::move(line));
  // The inner edge is the left one for a panel docked right and the right one otherwise. An offset
  // of -4, half the strip's width, lays the handle evenly across that edge.
  if (docked_right)
    handle.left(-4);
  else
    handle.right(-4);
  return handle;
}

// Decides the commit button's label, tooltip and whether it can be pressed. `blocker` is the
// reason a commit is not possible now, or null. `holds_menu` is not set here, so a caller that
// wants the menu has to set it.
CommitButtonLook commit_button_look(const cg::GitPanelState &git,
                                    const std::optional<std::string> &blocker) {
  CommitButtonLook look;
  // With nothing staged the label says "Tracked", to tell the user that the commit is not limited
  // to a chosen set of staged changes. No status counts as nothing staged.
  const bool some_staged = git.status && staged_count(git.status->entries) > 0;
  if (some_staged)
    look.label = git.commit_amend ? "Amend" : "Commit";
  else
    look.label = git.commit_amend ? "Amend Tracked" : "Commit Tracked";
  // The label is already chosen, so a blocked button keeps its name and only its tooltip turns
  // into the reason. Returning here leaves `enabled` at its default.
  if (blocker) {
    look.tooltip = *blocker;
    return look;
  }
  look.enabled = true;
  look.tooltip = "Commit \u00b7 git commit";
  // The tooltip spells out the command with the options in force, in a fixed order: amend and
  // no-verify without sign-off give "git commit --amend --no-verify".
  if (git.commit_amend)
    look.tooltip += " --amend";
  if (git.commit_signoff)
    look.tooltip += " --signoff";
  if (git.commit_no_verify)
    look.tooltip += " --no-verify";
  return look;
}

} // namespace selvor::ui::git
