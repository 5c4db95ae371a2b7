// The Branches tab: one row per branch of the sync repository, two presses to delete one.
#include "components/icon_button.h"
#include "components/spinner_icon.h"
#include "components/text_lines.h"
#include "domain/persistence/data_layout.h"
#include "features/sync/sync_panel_frame.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <algorithm>

namespace selvor::ui::sync_panel {

// Each row offers two actions, both started through `press`: the row itself pulls the branch and
// the button at its end deletes it. The list keeps no state of its own: an armed or running
// deletion is read from the panel's view on every build.
gui::AnyElement branch_list(const PanelFrame &f) {
  const ShellColors &c = f.c;
  auto list =
      gui::div().id("sync-branches").flex_col().grow().min_w(0).min_h(0).overflow_y_scroll();
  if (!f.v.remote)
    return list.child(not_connected_card(f));
  if (f.v.branches.empty())
    return list.child(components::caption_row(
        "No branches on the remote yet — Push to upload this workspace.", c.text_placeholder));
  // Branches are compared with the workspace id in its path-safe form, as the raw id could differ
  // from it. Without an id this stays empty and matches no branch.
  const std::optional<std::string> mine =
      f.v.sync_workspace_id ? std::optional(persistence::path_safe_name(*f.v.sync_workspace_id))
                            : std::nullopt;
  // During a transfer the step's payload is compared with the branch names, so only the row it
  // names gets a spinner. An empty payload marks none.
  const std::optional<std::string> deleting =
      f.v.step == sync_step::transfer && !f.v.step_payload.empty() ? std::optional(f.v.step_payload)
                                                                   : std::nullopt;
  const gui::Hsla hover = c.element_hover;
  for (std::size_t i = 0; i < f.v.branches.size(); ++i) {
    const std::string &branch = f.v.branches[i];
    const bool settings = branch == "settings";
    const bool own = mine == branch;
    const bool armed = f.v.state.pending_branch_delete == branch;
    const std::string row_id = "sync-branch-" + std::to_string(i);
    // The slot has a fixed size and is added even when empty, so the names line up. For this
    // workspace's own branch the spinner takes the place of the check while it is being deleted.
    auto mark = gui::div().size(14).flex_none().flex_row().items_center().justify_center();
    if (deleting == branch)
      mark.child(
          components::spinner_icon(gui::ElementId("sync-branch-spinner", i), f.animations, c));
    else if (own)
      mark.child(components::svg_icon("icons/check.svg", c.text_accent, 12));
    // "settings" is tested first, so that branch keeps its own tag even if it is also in the
    // remote-only list.
    const char *tag =
        settings ? "settings"
        : std::ranges::find(f.v.remote_only_branches, branch) != f.v.remote_only_branches.end()
            ? "on remote only"
            : "this machine";
    // The first and second press make the same call; here the armed state changes only the tooltip
    // and whether the button stays visible. The branch name is copied, since the press outlives
    // this loop.
    auto remove =
        components::icon_button(gui::ElementId("sync-branch-delete", i), "icons/x.svg",
                                c.text_placeholder, c.element_hover, components::bar_icon_button)
            .tooltip(tip(armed ? "Press again to delete this branch from the remote"
                               : "Delete this branch from the remote",
                         c))
            .on_mouse_down(gui::MouseButton::left,
                           press(f, [branch](SelvorApp &a, auto &, gui::Window &) {
                             sync::delete_branch(a, branch);
                           }));
    // Unarmed, the button shows only while the pointer is over its row, keeping its place.
    if (!armed)
      remove.opacity(0).group_hover(row_id, [](gui::Style &s) { s.opacity = 1; });
    // The row's id is also its group name, which the delete button refers to in order to appear
    // when the pointer is anywhere over the row. The two have to stay the same string.
    auto row =
        gui::div()
            .id(row_id)
            .group(row_id)
            .w_full()
            .h(28)
            .flex_none()
            .flex_row()
            .items_center()
            .pl(10)
            .pr(4)
            .gap(6)
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            .on_mouse_down(gui::MouseButton::left,
                           press(f, [branch](SelvorApp &a, auto &,
                                             gui::Window &) { sync::pull_branch(a, branch); }))
            .child(std::move(mark))
            .child(gui::div()
                       .grow()
                       .shrink()
                       .basis(0)
                       .min_w(0)
                       .flex_row()
                       .items_baseline()
                       .gap(6)
                       .child(gui::div().flex_none().text_size(12).text_color(c.text).child(
                           gui::text(branch_display_name(f.v, branch))))
                       .child(cut_text(tag, 11, c.text_placeholder)))
            .child(std::move(remove));
    if (!settings)
      row.cursor_pointer();
    if (own)
      row.bg(c.element_selected);
    list.child(std::move(row));
  }
  return list;
}

} // namespace selvor::ui::sync_panel
