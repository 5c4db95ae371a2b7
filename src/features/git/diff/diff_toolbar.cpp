/*
 * Draws the bar above the project diff from the page and the git status as they stand in this
 * frame. The left half holds folding, the unified or split choice, the title and the scope; the
 * right half holds line counts, commit links, hunk stepping and staging. What appears depends on
 * whether the page shows a commit, a comparison with a base or the work tree. An unavailable
 * action is passed on as an empty function, and the button helpers then dim the button and attach
 * no press.
 */
#include "features/git/diff/diff_toolbar.h"

#include "components/icon_button.h"
#include "features/git/diff/project_diff_actions.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <functional>
#include <string>

namespace selvor::ui::git_diff {
namespace {

namespace cg = collection_git;
using ::selvor::git::DiffScope;
using ::selvor::git::HunkState;
using ::selvor::git::StatusEntry;

using Action = std::function<void(SelvorApp &)>;

gui::Div separator(const DiffColors &c) {
  return gui::div().w(1).h(16).flex_none().bg(c.git.border_variant);
}

// `fn` empty: drawn dimmed, without a press.
gui::Div icon_button(std::string id, const char *icon, const DiffColors &c,
                     const shell::ViewUpdate &update, Action fn, std::string tip,
                     std::string keys = {}) {
  auto b = components::icon_button(std::move(id), (std::string("icons/stock/") + icon).c_str(),
                                   c.git.text, c.git.element_hover, components::toolbar_icon_button,
                                   static_cast<bool>(fn))
               .tooltip(git::text_tooltip(c.git, std::move(tip), std::move(keys)));
  if (fn)
    b.on_mouse_down(gui::MouseButton::left, left_press(update, std::move(fn)));
  return b;
}

gui::Div text_button(std::string id, std::string label, const DiffColors &c,
                     const shell::ViewUpdate &update, Action fn, std::string tip,
                     std::string keys = {}) {
  auto b = diff_text_button(std::move(id), std::move(label), static_cast<bool>(fn), c)
               .tooltip(git::text_tooltip(c.git, std::move(tip), std::move(keys)));
  if (fn)
    b.on_mouse_down(gui::MouseButton::left, left_press(update, std::move(fn)));
  return b;
}

gui::Div scope_button(std::string id, const char *label, bool current, const DiffColors &c,
                      const shell::ViewUpdate &update, DiffScope scope) {
  auto b =
      gui::div()
          .id(std::move(id))
          .flex_row()
          .flex_none()
          .items_center()
          .justify_center()
          .h(20)
          .px(6)
          .rounded(4)
          .border(1)
          .text_size(11)
          .text_color(c.git.text)
          .whitespace_nowrap()
          .cursor(gui::CursorStyle::pointing_hand)
          .hover([h = c.git.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .on_mouse_down(
              gui::MouseButton::left,
              left_press(update, [scope](SelvorApp &a) { cg::set_diff_scope(a, scope); }))
          .child(gui::text(label));
  // Both branches colour the same 1 px border, so a button keeps its size when the scope changes.
  if (current)
    b.bg(c.git.element_selected).border_color(c.git.text_accent.with_alpha(0.32f));
  else
    b.border_color(c.git.border);
  return b;
}

// Names are matched exactly, with their capitals; any other site gets the GitHub icon.
const char *host_icon(std::string_view site) {
  if (site == "Bitbucket")
    return "bitbucket.svg";
  if (site == "Codeberg")
    return "codeberg.svg";
  if (site == "GitLab")
    return "gitlab.svg";
  return "github.svg";
}

} // namespace

StageAllLook stage_all_look(const std::vector<StatusEntry> *status) {
  StageAllLook look;
  if (!status)
    return look;
  for (const auto &e : *status) {
    if (e.x == U' ' || e.x == U'U' || e.y != U' ')
      look.can_stage = true;
    // An unmerged file can carry an ordinary letter in X, as AU, DD and AA do, and would pass for
    // a staged change. A U in X is caught by the next test.
    const bool unmerged =
        e.y == U'U' || (e.x == U'D' && e.y == U'D') || (e.x == U'A' && e.y == U'A');
    if (e.x != U' ' && e.x != U'?' && e.x != U'U' && !unmerged)
      look.can_unstage = true;
  }
  return look;
}

// Needs an open page: git.project_diff is read without a test, while page.files may be null and
// then counts as no files.
gui::AnyElement render_project_diff_toolbar(const DiffRowContext &cx, std::uint64_t added,
                                            std::uint64_t removed) {
  const auto &git = *cx.git;
  const auto &page = *git.project_diff;
  const DiffColors &c = *cx.colors;
  const auto &update = cx.update;
  const bool commit = page.commit.has_value();
  const bool work_tree = !commit && !page.target.base;
  const bool files_present = page.files && !page.files->empty();
  // One folded file is enough to turn the button into Expand All Files. Only files in the list
  // count: a folded path that is not among them leaves it at Collapse All Files.
  const bool any_folded =
      page.files && std::ranges::any_of(*page.files, [&](const auto &f) {
        return std::ranges::find(page.folded_files, f.path) != page.folded_files.end();
      });
  const auto visible = cg::visible_hunks(page);
  // The Stage and Unstage buttons follow the selected hunk's state, or the first visible hunk's
  // when none is selected. With neither, current stays empty and both are dimmed.
  std::optional<HunkState> current;
  if (page.selected_hunk)
    current = cg::hunk_staged_state(page, page.selected_hunk->first, page.selected_hunk->second);
  else if (!visible.empty())
    current = cg::hunk_staged_state(page, visible.front().first, visible.front().second);
  const StageAllLook stage_all = stage_all_look(git.status ? &git.status->entries : nullptr);

  auto left = gui::div().flex_row().items_center().gap(6).min_w(0);
  if (files_present)
    left.child(icon_button(
        "git-diff-fold-all", any_folded ? "chevron_up_down.svg" : "chevron_down_up.svg", c, update,
        [](SelvorApp &a) { cg::toggle_fold_all_files(a); },
        any_folded ? "Expand All Files" : "Collapse All Files", "Ctrl+Shift+Enter"));
  // Both buttons are held first so that the one matching page.split can take the selected
  // background before they are moved into their group.
  auto unified = icon_button(
      "git-diff-unified", "diff_unified.svg", c, update,
      [](SelvorApp &a) { cg::set_diff_split(a, false); }, "Unified");
  auto split = icon_button(
      "git-diff-split", "diff_split.svg", c, update,
      [](SelvorApp &a) { cg::set_diff_split(a, true); }, "Split");
  (page.split ? split : unified).bg(c.git.element_selected);
  left.child(gui::div()
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .gap(4)
                 .child(std::move(unified))
                 .child(std::move(split)));
  if (!commit)
    left.child(gui::svg("icons/stock/git_branch.svg")
                   .size(14)
                   .flex_none()
                   .color(c.git.text_placeholder))
        .child(gui::div()
                   .id("git-diff-title")
                   .min_w(0)
                   .text_size(12.5f)
                   .text_color(c.git.text)
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .text_ellipsis()
                   .child(gui::text(cg::project_diff_title(page))));
  // Shown for the whole work tree only: a commit, a comparison with a base or the diff of a single
  // path gets no scope buttons.
  if (work_tree && !page.target.path) {
    const auto scope = page.target.scope;
    left.child(scope_button("git-diff-scope-head", "All", scope == DiffScope::head, c, update,
                            DiffScope::head))
        .child(scope_button("git-diff-scope-unstaged", "Unstaged", scope == DiffScope::unstaged, c,
                            update, DiffScope::unstaged))
        .child(scope_button("git-diff-scope-staged", "Staged", scope == DiffScope::staged, c,
                            update, DiffScope::staged));
  }

  auto right = gui::div().flex_row().flex_none().items_center().gap(commit ? 4 : 6);
  // Also guards the read of commit_header below: a stash, or a commit without its header, gets no
  // links.
  const bool commit_links = commit && page.commit_header && !page.stash;
  if (!commit) {
    if (files_present)
      right.child(git::diff_stat_counts(added, removed, c.git).id("git-diff-totals"))
          .child(separator(c));
  } else if (added != 0 || removed != 0) {
    // The separator goes in only when links follow, so a stash with 3 lines added shows its counts
    // with no rule after them.
    auto counts = gui::div().flex_row().items_center().gap(8).child(
        git::diff_stat_counts(added, removed, c.git).id("git-diff-totals"));
    if (commit_links)
      counts.child(separator(c));
    right.child(std::move(counts));
  }
  if (commit_links) {
    // The press handlers take their own copy of the hash, as the page may have changed or closed
    // by the time they run.
    const std::string sha = page.commit_header->sha;
    right.child(icon_button(
        "git-commit-header-graph", "git_graph.svg", c, update,
        [sha](SelvorApp &a) { cg::reveal_commit_in_graph(a, sha); }, "Show in Git Graph"));
    if (git.graph.hosting_link)
      right.child(icon_button(
          "git-commit-header-host", host_icon(git.graph.hosting_link->site), c, update,
          [sha](SelvorApp &a) { cg::open_commit_on_host(a, sha); },
          "View on " + std::string(git.graph.hosting_link->site)));
  }
  if (!commit) {
    const bool any = !visible.empty();
    // Gives an empty action when no hunk is visible, which makes icon_button dim the arrow.
    auto step = [any](bool forward) -> Action {
      if (!any)
        return {};
      return [forward](SelvorApp &a) {
        // Looked up again at the press instead of captured, since the page can be closed after
        // this frame was drawn.
        if (auto &p = cg::panel(a).project_diff)
          cg::select_adjacent_hunk(*p, forward);
      };
    };
    right.child(gui::div()
                    .flex_row()
                    .items_center()
                    .gap(2)
                    .child(icon_button("git-diff-prev-hunk", "arrow_up.svg", c, update, step(false),
                                       "Go to Previous Hunk", "Alt+,"))
                    .child(icon_button("git-diff-next-hunk", "arrow_down.svg", c, update,
                                       step(true), "Go to Next Hunk", "Alt+.")));
    right.child(separator(c));
  }
  if (work_tree) {
    // A hunk that is neither fully staged nor fully unstaged leaves both buttons live, so it can
    // go either way.
    const bool can_stage = current && *current != HunkState::staged;
    const bool can_unstage = current && *current != HunkState::unstaged;
    // Captured by value for the press, which then does what the drawn label said even if the
    // status has changed since. With a single "M " entry this is true and the button reads Unstage
    // All; a further " M" entry makes it false, so staging comes first.
    const bool unstage_mode = stage_all.unstage_mode();
    Action stage_all_fn;
    // Stays empty when the status offers nothing to stage or unstage, and text_button then dims
    // the label.
    if (stage_all.can_stage || stage_all.can_unstage)
      stage_all_fn = [unstage_mode](SelvorApp &a) { cg::stage_all_entries(a, !unstage_mode); };
    right.child(gui::div()
                    .flex_row()
                    .items_center()
                    .gap(2)
                    .child(text_button("git-diff-stage-selected", "Stage", c, update,
                                       can_stage ? Action([](SelvorApp &a) {
                                         cg::toggle_hunk_staging(a, 0, true);
                                       })
                                                 : Action(),
                                       "Stage and Go to Next Hunk", "Alt+Y"))
                    .child(text_button("git-diff-unstage-selected", "Unstage", c, update,
                                       can_unstage ? Action([](SelvorApp &a) {
                                         cg::toggle_hunk_staging(a, 1, true);
                                       })
                                                   : Action(),
                                       "Unstage and Go to Next Hunk", "Alt+Shift+Y")));
    // The fixed width keeps the neighbouring buttons in place when the label switches between
    // Stage All and Unstage All.
    right.child(separator(c))
        .child(text_button("git-diff-stage-all", unstage_mode ? "Unstage All" : "Stage All", c,
                           update, std::move(stage_all_fn),
                           unstage_mode ? "Unstage All Changes" : "Stage All Changes")
                   .w(80))
        .child(separator(c))
        .child(text_button(
            "git-diff-commit", "Commit", c, update,
            [](SelvorApp &a) { cg::commit_from_project_diff(a); }, "Commit"));
  }
  return gui::div()
      .id("git-diff-toolbar")
      .flex_row()
      .w_full()
      .h(32)
      .flex_none()
      .px(8)
      .gap(6)
      .items_center()
      .justify_between()
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.git.border)
      .bg(c.git.panel_background)
      .child(std::move(left))
      .child(std::move(right));
}

} // namespace selvor::ui::git_diff
