// The settings views as the shell and the other features call them: each gathers what its
// view shows from the app and draws nothing itself.
#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "features/import/import_views.h"
#include "features/request/request.h"
#include "features/settings/keymap_page.h"
#include "features/settings/keymap_page_view.h"
#include "features/settings/settings_overlay.h"
#include "features/settings/settings_page_view.h"
#include "features/settings/settings_rows.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_subforms.h"
#include "features/settings/settings_toggles.h"
#include "features/settings/switch_position.h"
#include "features/themes/themes_views.h"
#include "gui/window/window.h"
#include "shell/app_menu_rows.h"
#include "shell/attach_shell.h"

namespace selvor::ui {
namespace {

using shell::SettingsPanel;

// Gives nothing when the frame has no `field_input` hook, and the views then draw their search box
// empty instead of failing.
std::optional<gui::Entity<input::TextInput>> search_input(const RootFrame &f, FieldKind kind) {
  if (!f.field_input)
    return std::nullopt;
  return f.field_input(field(kind));
}

// Collects the keymap page's state in one pass: settings and open menus from the app, focus from
// the shell. The search text has to be set before the rows, because `keymap_page_rows` takes
// `in.search` as an argument.
KeymapPageInputs keymap_page_inputs(const RootFrame &f, const SelvorApp &app, gui::Instant now) {
  KeymapPageInputs in;
  in.preset = app.settings.keymap_preset;
  in.preset_menu_open = app.preset_menu_open;
  in.hovered_preset = app.hovered_preset_option;
  // No keymap counts as nothing overridden, and the null test has to come first.
  in.overridden = app.keymap && !app.keymap->shortcut_overrides.overrides.empty();
  in.recording_message = app.recording_message;
  in.search_focused = f.shell.focus.focused_field.kind == FieldKind::KeymapSearch;
  in.search_input = search_input(f, FieldKind::KeymapSearch);
  in.search = settings::keymap_search_text(app);
  in.groups = settings::keymap_page_rows(app, in.search, now);
  return in;
}

// Dereferences `f.shell.app` without a test, so callers reach this only with an app in place. The
// switch's key goes along with its current value, so the result can differ from a plain 0 or 1
// while the knob moves.
float toggle_knob(const RootFrame &f, gui::Window &window, const shell::SettingsToggle &row) {
  return switch_position(shell::settings_switch_key(row), row.get(*f.shell.app), f.shell, window);
}

} // namespace

// Captures only the weak handle, never the frame, because the handlers that hold this closure run
// after `f` is gone. The result of the update is dropped, so a caller isn't told whether its
// change ran.
shell::ViewUpdate frame_view_update(const RootFrame &f) {
  return [weak = f.shell.self](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      // The shell is attached before the change runs, and the notification comes last, so a redraw
      // is asked for with the change already made.
      attach_shell(a, c);
      fn(a, c);
      c.notify();
    });
  };
}

gui::AnyElement render_settings_overlay(RootFrame &f, gui::Window &window) {
  if (!f.shell.app)
    return {};
  auto q = f.shell.field_texts.find(FieldKind::SettingsSearch);
  // A search field that has no entry yet counts as an empty query. The lookup uses `find`, so
  // drawing adds no entry to the map.
  const std::string query = q == f.shell.field_texts.end() ? std::string() : q->second;
  SettingsOverlayInputs in;
  in.matches = shell::settings_search_matches(query);
  in.lit = shell::highlighted_settings_section(in.matches, f.shell.settings_section);
  in.search_focused = f.shell.focus.focused_field.kind == FieldKind::SettingsSearch;
  in.search_input = search_input(f, FieldKind::SettingsSearch);
  // Through the shell's own update, which also serves a window whose root holds only the shell.
  in.close = [update = f.update](gui::Window &) {
    // `toggle_settings` flips the overlay, so without the test a press that arrives after closing
    // would open it again.
    update([](shell::ShellState &s) {
      if (s.overlays.settings_open)
        shell::toggle_settings(s);
    });
  };
  // Picks the match of the lit section. With matches for sections 1 and 4 and 4 lit, the second
  // one is shown. With nothing lit it stays empty, and the page says that no settings were found.
  std::optional<shell::SettingsSearchMatch> shown;
  for (const auto &m : in.matches)
    if (in.lit && m.section == *in.lit)
      shown = m;
  auto page = render_settings_page(f, window, shown, shell::trim_settings_query(query));
  return render_settings_overlay_view(in, std::move(page), f.colors, frame_view_update(f));
}

// Fills in only what the view will draw, so its branches must agree with those of the view that
// takes `SettingsPageInputs`. Without a match just the query and the scroll handle are set, and
// the app isn't touched.
gui::AnyElement render_settings_page(RootFrame &f, gui::Window &window,
                                     const std::optional<shell::SettingsSearchMatch> &match,
                                     std::string_view query) {
  SettingsPageInputs in;
  in.shown = match;
  in.query = std::string(query);
  in.scroll = f.shell.settings_page_scroll;
  std::optional<gui::AnyElement> embedded;
  if (match) {
    const SelvorApp &app = *f.shell.app;
    auto shown = [&](SettingsPanel p) { return match->panels[static_cast<std::size_t>(p)]; };
    in.script_syntax = app.settings.script_syntax;
    in.data_folder = app.data_folder.string();
    if (shown(SettingsPanel::keymap)) {
      in.keymap = keymap_page_inputs(f, app, window.now());
    } else if (shown(SettingsPanel::import)) {
      embedded = render_import_sources_page(f, app);
    } else if (shown(SettingsPanel::sync) && !shown(SettingsPanel::data_folder)) {
      // A subform below 4 makes the view leave out the section title. Form 0 does so, while form 4
      // or no form keeps it.
      const auto form = shell::current_settings_subform(app);
      in.sync_subpage = form && *form < 4;
      embedded = render_sync_section(f, window);
    } else if (!shown(SettingsPanel::data_folder)) {
      if (shown(SettingsPanel::theme))
        in.theme = theme_section_inputs(app);
      const auto &section = shell::settings_sections()[match->section];
      // One knob for each matched row, in the match's order, since the view pairs them by
      // position. Rows {0, 2} give two knobs, the second belonging to `section.rows[2]`.
      for (std::size_t row : match->rows)
        in.row_knobs.push_back(toggle_knob(f, window, section.rows[row]));
    }
  }
  return render_settings_page(std::move(in), std::move(embedded), f.colors, frame_view_update(f));
}

gui::AnyElement settings_toggle_row(RootFrame &f, gui::Window &window,
                                    const shell::SettingsToggle &row, bool last) {
  return settings_toggle_row(row, toggle_knob(f, window, row), last, f.colors,
                             frame_view_update(f));
}

gui::AnyElement render_switch_setting_row(const std::string &id, std::string label, bool value,
                                          SelvorApp &app, const ShellColors &c, gui::Window &window,
                                          gui::Context<SelvorApp> &cx,
                                          std::function<void(SelvorApp &)> toggle,
                                          std::function<bool(const SelvorApp &)> getter) {
  // The same key finds the knob's position here and is handed to the view, so both refer to one
  // switch.
  const std::string key = panels::switch_animation_key(app, id);
  return render_switch_setting_row(id, std::move(label), key,
                                   switch_position(key, value, app.shell, window), c,
                                   shell::view_update_of(cx), std::move(toggle), std::move(getter));
}

} // namespace selvor::ui
