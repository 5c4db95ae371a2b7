/*
 * Builds the overlay for a workspace switch: a backdrop with a card that names the target above a
 * spinner row.
 */
#include "shell/workspace_switch_progress.h"

#include "app/selvor_app.h"
#include "shell/progress_overlay.h"

namespace selvor::ui {

namespace {

// Without an app the spinner is told not to animate.
bool app_animations(const RootFrame &f) { return f.shell.app && f.shell.app->settings.animations; }

} // namespace

gui::AnyElement render_workspace_switch_progress(RootFrame &f, gui::Window &) {
  // This general caption stays when no switch is pending, the pending id matches no workspace, or
  // the match has an empty name.
  std::string caption = "Switching workspace";
  if (const SelvorApp *app = f.shell.app; app && app->pending_workspace_id)
    for (const auto &w : app->workspaces)
      if (w.id == *app->pending_workspace_id && !w.name.empty())
        caption = "Switching to " + w.name;
  return progress_backdrop("workspace-switch-overlay", f.colors)
      .child(gui::div().w_full().flex_col().items_center().pt(80).child(
          progress_card("workspace-switch-window", f.colors)
              .child(progress_caption_row(caption, f.colors))
              .child(progress_loader_row(
                  progress_spinner("import-loader", 0, app_animations(f), f.colors),
                  "Loading collections", f.colors))));
}

} // namespace selvor::ui
