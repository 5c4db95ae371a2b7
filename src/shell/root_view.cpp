/*
 * Builds the main window's element tree for one frame from the root object. It first brings the
 * shell state up to date (attachment, hosted fields, keyboard focus, sidebar), then fills a frame
 * object with colours, the title model and callbacks, gathers the overlay builders, and has the
 * root rendered inside an element that carries the application's listeners. Event callbacks reach
 * the app later through a weak handle, while the slot builders refer straight to this call's
 * locals.
 */
#include "shell/root_view.h"

#include "features/request/request_views.h"
#include "input/field_view.h"

#include "app/dispatch/root_listeners.h"
#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "gui/element/div.h"
#include "gui/exec/foreground_executor.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "shell/hosted_fields.h"
#include "shell/keyboard_focus.h"
#include "shell/project_picker.h"
#include "shell/switchers.h"
#include "shell/upkeep.h"

#include "features/git/git_views.h"
#include "features/sidebar/sidebar_views.h"
#include "features/sync/sync_views.h"
#include "gui/window/window.h"
#include "shell/root_render.h"
#include "shell/status_bar.h"
#include "shell/tab_strip.h"
#include <utility>

namespace selvor {

namespace {

// An active id that matches no workspace or collection leaves that name at its default, so a
// removed project does not fail here.
ui::TitleBarModel title_model(const SelvorApp &app) {
  ui::TitleBarModel t;
  t.sidebar_width = app.layout.sidebar_width_px;
  t.sidebar_collapsed = app.layout.sidebar_collapsed;
  if (app.active_workspace_id)
    for (const auto &w : app.workspaces)
      if (w.id == *app.active_workspace_id)
        t.workspace_name = w.name;
  if (app.project_collection_id)
    for (const auto &c : app.collections())
      if (c.id == *app.project_collection_id)
        t.project_name = c.name;
  return t;
}

} // namespace

gui::AnyElement render_root_view(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  // Comes first because the steps below and the callbacks reach the app through what this stores
  // in the shell state.
  attach_shell(app, cx);
  if (app.services.storage)
    app.services.storage->set_window_active(window.is_active());
  shell::sync_hosted_fields(app, cx, window);
  shell::take_keyboard_request(app, window);
  sidebar::bind_sidebar(app, cx.app(), cx.weak_self());
  // Runs a change on the shell state from an event handler, after this function has returned. It
  // holds the app weakly, and attaches the shell again before `fn`, so `fn` can rely on the
  // state's link to the app.
  ui::ShellUpdate update =
      [weak = cx.weak_self()](const std::function<void(shell::ShellState &)> &fn) {
        (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
          attach_shell(a, c);
          fn(a.shell);
        });
      };
  const ui::ShellColors colors = ui::shell_colors_of(theme_colors(app));
  window.set_focus_ring_color(colors.border_focused);
  shell::drop_stale_keyboard_ring(app, window);
  // The default must be set before any field is built below, or this frame's fields would take the
  // previous theme.
  input::set_default_field_theme(ui::editor_theme(colors));
  // The members are given by position, so a change in their order in the frame type must be
  // matched here. The empty ones are filled in below.
  ui::RootFrame f{app.shell, colors, title_model(app), {}, update, ui::idle_stage_from_env(), {},
                  {},        {}};
  // Copies `update` because it runs on a later click, when this function's locals are gone.
  f.title.open_workspace_switcher = [update](gui::Window &) {
    update([](shell::ShellState &s) { shell::open_workspace_switcher(s); });
  };
  f.title.toggle_project_picker = [update](gui::Window &) {
    update([](shell::ShellState &s) {
      if (s.app)
        shell::toggle_project_picker(*s.app);
    });
  };
  // The slot builders capture by reference, `f` and `colors` included, so they may run only while
  // this function does.
  f.slots.tab_strip = [&](gui::Window &w) { return ui::render_tab_strip(app, w, cx, colors); };
  f.slots.main_layout = [&](gui::Window &w) {
    return ui::render_body_row(app, w, cx, colors, f.idle_stage);
  };
  f.slots.status_bar = [&](gui::Window &w) {
    return ui::render_status_bar_left(app, w, cx, colors);
  };
  f.slots.env_encryption_dialog = [&](gui::Window &w) {
    return ui::render_env_encryption_dialog(app, w, cx, colors);
  };
  f.slots.env_encryption_form = [&](std::uint8_t subform, gui::Window &w) {
    return ui::render_env_encryption_form(app, subform, w, cx, colors);
  };
  f.slots.sync_prompt_card = [&](gui::Window &w) {
    return ui::render_sync_prompt_card(app, w, cx, colors);
  };
  f.slots.git_picker_popover = [&] {
    return ui::git_picker::branch_picker_popover(app, false, window, cx);
  };
  // Gives no label for an unknown action name, for an app without a keymap, or for an action whose
  // label is empty.
  f.shortcut_label = [&app](std::string_view action) -> std::optional<std::string> {
    auto index = app_action_from_name(action);
    if (!index || !app.keymap || app.keymap->shortcut_labels[*index].empty())
      return std::nullopt;
    return app.keymap->shortcut_labels[*index];
  };

  f.field_input = [&app, &cx](FieldId id) { return shell::hosted_field_input(app, cx, id); };
  f.app_update = shell::view_update_of(cx);
  f.animations = app.settings.animations;
  f.response_panel = static_cast<std::size_t>(app.response_panel);

  f.collection_name = [&app](const std::string &id) -> std::optional<std::string> {
    for (const auto &c : app.collections())
      if (c.id == id)
        return c.name;
    return std::nullopt;
  };
  f.confirmation_armed = [&app](bool unlink) {
    return (unlink ? app.pending_unlink_armed_at : app.pending_collection_delete_armed_at)
        .has_value();
  };
  ui::OverlayBuilders overlays = ui::shell_overlay_builders();
  ui::add_open_collection_overlays(overlays, app, cx);
  ui::add_sidebar_menu_overlays(overlays, app, cx);
  ui::add_response_menu_overlay(overlays, app, cx);
  overlays[ui::RootOverlay::git_picker] = [&app, &cx](ui::RootFrame &, gui::Window &w) {
    return ui::git_picker::render_git_picker_modal(app, w, cx);
  };
  // `render_root` is called here, while `f` and `overlays` are still alive.
  return with_root_listeners(
      gui::div().id("root-listeners").size_full().child(ui::render_root(f, window, overlays)), app,
      cx);
}

} // namespace selvor
