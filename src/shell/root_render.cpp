/*
 * Composes the window's element tree for one frame. render_root runs the upkeep, stacks the title
 * bar and the body column, and then adds the layers named by shown_overlays, each made by its
 * entry in a builder table. shell_overlay_builders fills that table, which the caller passes in,
 * and a layer without a builder is left out. idle_stage_from_env reads the number that limits how
 * much of the tree is drawn.
 */
#include "shell/root_render.h"

#include "features/environments/environments_views.h"
#include "features/feedback/feedback_views.h"
#include "features/git/git_views.h"
#include "features/import/import_views.h"
#include "features/settings/settings_views.h"
#include "features/themes/themes_views.h"
#include "gui/exec/foreground_executor.h"
#include "gui/window/window.h"
#include "platform/environment.h"
#include "shell/about_modal.h"
#include "shell/app_menu.h"
#include "shell/collection_confirmations_view.h"
#include "shell/disk_conflict_view.h"
#include "shell/flow_progress_view.h"
#include "shell/focus.h"
#include "shell/local_files_confirmation_view.h"
#include "shell/pending_delete_view.h"
#include "shell/project_picker_view.h"
#include "shell/title_bar.h"
#include "shell/upkeep.h"
#include "shell/window_backdrop.h"
#include "shell/window_frame.h"
#include "shell/workspace_switch_progress.h"
#include "shell/workspace_switcher_view.h"

#include <charconv>
#include <string_view>

namespace selvor::ui {

// The keys are enum values, so the order of these assignments does not matter; the drawing order
// comes from shown_overlays.
OverlayBuilders shell_overlay_builders() {
  OverlayBuilders b;
  b[RootOverlay::app_menu] = render_app_menu;
  b[RootOverlay::collection_confirmations] = [](RootFrame &f, gui::Window &w) {
    // Both cards when both are pending, the unlink card on top.
    auto layers = gui::div().absolute().top(0).left(0).size_full();
    // Without a card the full-size wrapper is dropped and an empty element returned, so
    // render_root adds no layer.
    bool any = false;
    for (bool unlink : {false, true})
      if (auto card = render_collection_confirmation(f, w, unlink)) {
        layers.child(std::move(card));
        any = true;
      }
    return any ? gui::AnyElement(std::move(layers)) : gui::AnyElement{};
  };
  b[RootOverlay::about] = render_about_modal;
  b[RootOverlay::workspace_switcher] = render_workspace_switcher;
  b[RootOverlay::env_switcher] = render_env_switcher;
  b[RootOverlay::settings] = render_settings_overlay;
  b[RootOverlay::theme_selector] = render_theme_selector;
  b[RootOverlay::disk_conflict] = render_disk_conflict;
  b[RootOverlay::project_picker] = render_project_picker;
  b[RootOverlay::import_progress] = render_import_progress;
  b[RootOverlay::open_collection_progress] = render_open_collection_progress;
  b[RootOverlay::workspace_switch_progress] = render_workspace_switch_progress;
  b[RootOverlay::pending_delete] = render_pending_delete;
  b[RootOverlay::close_sync_prompt] = render_close_sync_prompt;
  b[RootOverlay::close_sync_progress] = render_close_sync_progress;
  b[RootOverlay::env_encryption_dialog] = [](RootFrame &f, gui::Window &w) {
    // The slot may be unset, and calling an empty std::function would throw.
    return f.slots.env_encryption_dialog ? f.slots.env_encryption_dialog(w) : gui::AnyElement{};
  };
  b[RootOverlay::git_commit] = render_git_commit_modal;
  b[RootOverlay::git_stash] = render_git_stash_modal;
  b[RootOverlay::git_remote_log] = render_git_remote_log;
  b[RootOverlay::credential] = render_git_credential_modal;
  b[RootOverlay::git_confirm] = render_git_confirm_modal;
  b[RootOverlay::yaak_key_prompt] = render_yaak_key_prompt;
  b[RootOverlay::import_report] = render_import_report;
  b[RootOverlay::local_files_confirmation] = render_local_files_confirmation;
  b[RootOverlay::feedback] = render_feedback_overlay;
  return b;
}

// Gives 255 for a missing or unusable value, which passes every stage test in render_root and so
// draws the whole tree. A value of 3 draws the title bar and the main layout but no status bar.
std::uint8_t idle_stage_from_env() {
  const auto v = platform::environment_value("IDLE_STAGE");
  if (!v)
    return 255;
  std::string_view text(*v);
  // One leading plus sign is allowed ("+4"); a sign alone is not a number.
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty())
    return 255;
  unsigned n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number from 0 to 255: "4x" stops before the end, "300" is too large,
  // and "-1" does not parse as unsigned. All three give 255.
  if (ec != std::errc{} || end != text.data() + text.size() || n > 255)
    return 255;
  return static_cast<std::uint8_t>(n);
}

namespace {

// A redraw at `at`, when a send's elapsed time changes its text.
void schedule_frame(gui::Window &window, gui::Instant at) {
  // The window is looked up again by its id when the time comes, since it may have closed by then;
  // in that case nothing happens.
  window.app().foreground().post_at(at, [&app = window.app(), id = window.id()] {
    if (auto w = app.window(id))
      (*w)->refresh();
  });
}

// The per-frame upkeep: background appearance, indicators and whether another frame follows.
// The code panel's cache is refreshed by the panel's own render, the only reader of it, and
// the active tab's stored response is loaded as a tab becomes active; neither is redone here
// on frames that show neither.
void run_upkeep(RootFrame &f, gui::Window &window) {
  // Filled by position, so the order must follow the members of UpkeepInput.
  shell::UpkeepInput in{window.now(), f.animations, f.theme_background, f.response_panel};
  auto kept = shell::frame_upkeep(f.shell, in);
  // The cast keeps only the number, so the two sets of background values must be numbered alike.
  if (kept.set_background)
    window.set_background(static_cast<gui::WindowBackground>(*kept.set_background));
  // An immediate next frame wins over a timed one. That frame runs the upkeep again, which can
  // then ask for the timed redraw.
  if (kept.another_frame)
    window.request_animation_frame();
  else if (kept.frame_at)
    schedule_frame(window, *kept.frame_at);
}

} // namespace

// `f` is not only read: the upkeep, the builders and the focus step work on the live shell state
// behind it. `decorate` may be empty; otherwise it gets the root before the mouse handler and the
// children are added.
gui::AnyElement render_root(RootFrame &f, gui::Window &window, OverlayBuilders &overlays,
                            const std::function<void(gui::Div &)> &decorate) {
  run_upkeep(f, window);
  const ShellColors &c = f.colors;
  auto root = gui::div()
                  .id("root")
                  .key_context("Workspace")
                  .relative()
                  .size_full()
                  .flex_col()
                  .bg(c.background)
                  .text_color(c.text)
                  .font_family("Inter")
                  .text_size(13.5f)
                  .line_height(gui::LineHeight::px(20.25f));
  // An opaque window is passed as tiled on all sides, so that its corners are not treated as free.
  if (window.decorations() == gui::Decorations::client)
    root.rounded(untiled_corners(window.is_transparent() ? window.tiling() : gui::Tiling::all()));
  if (decorate)
    decorate(root);
  // Sees the presses that nothing above it has stopped, which is how a click elsewhere closes open
  // overlays.
  root.on_mouse_down(gui::MouseButton::left,
                     [update = f.update](const gui::MouseDownEvent &, gui::Window &w) {
                       // Read right after `update` returns, so the update has to run its function
                       // before returning. It stays false when the root view is gone, and no
                       // refresh follows.
                       bool changed = false;
                       update([&](shell::ShellState &s) { changed = shell::dismiss_overlays(s); });
                       if (changed)
                         w.refresh();
                     });

  if (f.idle_stage >= 1)
    root.child(render_title_bar(f, window));
  // The body column tracks root_focus, the handle that takes the keyboard focus below when nothing
  // else in the window has it.
  auto body =
      gui::div().id("body-column").flex_col().grow().min_h(0).track_focus(f.shell.root_focus);
  if (f.idle_stage >= 2 && f.slots.main_layout)
    body.child(f.slots.main_layout(window));
  if (f.idle_stage >= 5 && f.slots.status_bar)
    body.child(f.slots.status_bar(window));
  root.child(std::move(body));

  // The window's keyboard focus rests on the root; fields show their caret by the shell state.
  if (!window.focused())
    f.shell.root_focus.focus(window);
  // Added after the body and in drawing order, so a later layer covers an earlier one. A builder
  // can still return an empty element, which is skipped.
  for (RootOverlay o : shown_overlays(f.shell))
    if (auto &build = overlays[o])
      if (auto layer = build(f, window))
        root.child(std::move(layer));
  return render_window_backdrop(f, window, std::move(root));
}

} // namespace selvor::ui
