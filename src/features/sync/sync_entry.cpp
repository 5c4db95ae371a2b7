// What the sync views are given, gathered from the app for the callers that hold it.
#include "app/selvor_app.h"
#include "domain/sync/sync_export.h"
#include "features/request/request_views.h"
#include "features/settings/settings.h"
#include "features/settings/settings_views.h"
#include "features/sync/env_encryption_dialog.h"
#include "features/sync/input_field_frame.h"
#include "features/sync/settings_sync_view.h"
#include "features/sync/sync_panel_parts.h"
#include "features/sync/sync_side_panel.h"
#include "shell/focus.h"
#include "shell/side_panels.h"

#include <algorithm>

namespace selvor::ui {

// The panel's copy buttons say what they copied in the status bar.
void sync_panel::copy_with_status(SelvorApp &a, gui::Context<SelvorApp> &cx,
                                  const std::string &text, const char *status) {
  // Writes the text before the status is set, so the message speaks of a copy already requested.
  cx.app().platform().write_to_clipboard(text);
  set_status(a, status);
}

// Joins the two halves of a framed input: the editable template field, and the frame that draws
// its focus state. This overload looks focus up in the shell; the one it calls is told.
gui::Div input_field_frame(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                           std::string_view text, std::string_view placeholder,
                           const ShellColors &c, float text_size) {
  // Compares the whole field id, not only its kind, so a field of the same kind with another id
  // does not light up.
  const bool focused = app.shell.focus.focused_field == field;
  return input_field_frame(render_template_field(app, cx, field, text, placeholder, {}, c),
                           field.kind, focused, c, text_size);
}

// Gathers the inputs in stages. A subform below 4 is rendered with only `subform` filled in, which
// saves building the settings view and scanning the collections; without a subform, or from 4 up,
// the remaining inputs are filled too.
gui::AnyElement render_sync_section(RootFrame &f, gui::Window &window) {
  const SelvorApp &app = *f.shell.app;
  SyncSectionInputs in;
  in.subform = shell::current_settings_subform(app);
  if (in.subform && *in.subform < 4)
    return render_sync_settings(f, window, in);
  // Without the git sync service `in.view` keeps its default value and the section is still
  // rendered.
  if (app.services.git_sync)
    in.view = app.services.git_sync->sync_settings_view(app);
  // True as soon as one real collection is linked to a folder that is not the app's own.
  // Placeholders and collections without a linked path are passed over, so an empty list gives
  // false.
  in.folders_stay = std::ranges::any_of(app.collections(), [&](const auto &c) {
    return !c.placeholder && !c.linked_path.empty() &&
           !is_own_collection_folder(app.data_folder, c.linked_path);
  });
  in.interval_minutes = app.git_sync_interval_minutes;
  return render_sync_settings(f, window, in);
}

namespace {

// The forms' fields are hosted where the forms place them, as the window's Tab order wants.
sync_panel::SyncFormInputs sync_form_inputs(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                            const ShellColors &c) {
  // The two field callbacks keep references to `app`, `cx` and `c`, so the result may be used only
  // while the caller's render is running. The highlight callback holds a weak handle instead,
  // since it is called later, during painting.
  sync_panel::SyncFormInputs in;
  const FieldId url = field(FieldKind::SyncRemoteUrl);
  in.url_text = app.shell.field_texts[FieldKind::SyncRemoteUrl];
  in.url_focused = app.shell.focus.focused_field == url;
  // `url` is captured by value because it is a local of this function and would be gone by the
  // time the form calls back.
  in.url_field = [&app, &cx, &c, url](std::string_view placeholder) {
    // The URL box is the field's frame, and the address reads in the box's fixed-width font.
    return render_template_field(app, cx, url, app.shell.field_texts[FieldKind::SyncRemoteUrl],
                                 placeholder, {.text_color = std::nullopt, .focus_ring = false}, c)
        .px(0)
        .font_family("JetBrains Mono")
        .text_size(12);
  };
  // The placeholder is the caller's choice, so the form can word it to suit what it is asking for.
  in.secret_field = [&app, &cx, &c](std::string_view placeholder) {
    return input_field_frame(app, cx, field(FieldKind::SyncSecret),
                             app.shell.field_texts[FieldKind::SyncSecret], placeholder, c);
  };
  in.aim_mode_highlight = [weak = cx.weak_self()](SyncConnectMode mode, SyncModePlace at,
                                                  gui::Instant now) {
    // Starts as false, so an update that does not run reports no movement and asks for no redraw.
    bool changed = false;
    // Measured while painting: no redraw unless the highlight moved.
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      changed = aim_sync_mode_highlight(a.services.sync_panel->sync_panel_state(a).mode_highlight,
                                        mode, at, now, a.settings.animations);
    });
    // This result is how the painter learns whether another frame is needed; answering true each
    // time would keep the window repainting.
    return changed;
  };
  return in;
}

// Bundles the view with the shell's state for the three sync menus. Both the prompt card and the
// side panel build theirs here, so they agree on which menu is open.
sync_panel::PanelFrame panel_frame(const SelvorApp &app, const SyncPanelView &v,
                                   const ShellColors &c, gui::Context<SelvorApp> &cx) {
  return {v,
          c,
          shell::view_update_of(cx),
          app.settings.animations,
          app.shell.menus.sync_workspace_menu_open,
          app.shell.menus.sync_push_menu_open,
          app.shell.menus.sync_view_options_open};
}

// Lets the encryption dialog and form render without the git sync service, from a default view.
SyncSettingsView sync_settings_view_of(SelvorApp &app) {
  return app.services.git_sync ? app.services.git_sync->sync_settings_view(app)
                               : SyncSettingsView{};
}

// One field builder serves each password field: the view passes the kind, and the text and focus
// are looked up by it.
EnvEncryptionInputs env_encryption_inputs(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                          const SyncSettingsView &v, const ShellColors &c) {
  return {v, c, shell::view_update_of(cx), app.settings.animations,
          [&app, &cx, &c](FieldKind kind, std::string_view placeholder, float text_size) {
            // `app`, `cx` and `c` are held by reference, so this callback must not be kept beyond
            // the current render.
            return input_field_frame(app, cx, field(kind), app.shell.field_texts[kind], placeholder,
                                     c, text_size);
          }};
}

} // namespace

gui::AnyElement render_env_encryption_dialog(SelvorApp &app, gui::Window &,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c) {
  // Kept in a named local so that the view outlives the inputs built from it on the next line.
  const SyncSettingsView v = sync_settings_view_of(app);
  return env_encryption_dialog_view(env_encryption_inputs(app, cx, v, c));
}

gui::AnyElement render_env_encryption_form(SelvorApp &app, std::uint8_t subform, gui::Window &,
                                           gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const SyncSettingsView v = sync_settings_view_of(app);
  return env_encryption_form_view(env_encryption_inputs(app, cx, v, c), subform);
}

// No card is returned without the panel service. With it, prompt_card_view decides from the
// current state whether there is something to show.
std::optional<gui::AnyElement> render_sync_prompt_card(SelvorApp &app, gui::Window &window,
                                                       gui::Context<SelvorApp> &cx,
                                                       const ShellColors &c) {
  if (!app.services.sync_panel)
    return std::nullopt;
  const SyncPanelView v = app.services.sync_panel->sync_panel_view(app);
  // Built anew for each render, because its callbacks refer to this call's `cx` and colours.
  const sync_panel::SyncFormInputs in = sync_form_inputs(app, cx, c);
  return sync_panel::prompt_card_view({window, v, c, in, panel_frame(app, v, c, cx)});
}

gui::AnyElement render_sync_side_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  // This function must return an element, so a missing service gives an empty div; it carries an
  // id of its own.
  if (!app.services.sync_panel)
    return gui::div().id("sync-side-panel");
  const SyncPanelView v = app.services.sync_panel->sync_panel_view(app);
  const sync_panel::SyncFormInputs in = sync_form_inputs(app, cx, c);
  sync_panel::SidePanelInputs side;
  side.width = app.layout.sync_panel_width_px;
  // Tests the service first: without git sync no selector can be open, and the call would go
  // through a null pointer.
  side.selector_open =
      app.services.git_sync && app.services.git_sync->sync_panel_has_open_selector(app);
  side.settings_open = app.shell.overlays.settings_open;
  side.dialog_shown = shell::env_encryption_dialog_shown(app);
  // Passed as a callback so that the panel places the handle itself. The drag gets a weak handle
  // to the app, while `app` and `c` are references valid for this render only.
  side.resize_handle = [&app, &c, weak = cx.weak_self()] {
    return resize_handle("sync-panel-resize", layout::PanelDragKind::sync_panel, app, weak, c);
  };
  return sync_panel::side_panel_view({window, v, c, in, panel_frame(app, v, c, cx)}, side);
}

} // namespace selvor::ui
