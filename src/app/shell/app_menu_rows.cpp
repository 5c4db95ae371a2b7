/*
 * Holds the fixed rows of the application menu and carries out the command a row stands for. A
 * command either changes the shell state directly, as about, settings and quit do, or goes through
 * one of the state's seams to another subsystem. A seam may be null, in which case the menu still
 * closes and the rest of the command is skipped.
 */
#include "app/shell/app_menu_rows.h"

#include "app/shell/focus.h"

#include <array>

namespace selvor::shell {

namespace {

constexpr std::array<AppMenuRow, 8> rows = {{
    {"About Selvor", "", AppMenuCommand::about},
    {"Open Collection", "selvor::OpenCollection", AppMenuCommand::open_collection, true},
    {"Import Collection", "selvor::ImportCollection", AppMenuCommand::import_collection},
    {"Open Settings", "selvor::OpenPreferences", AppMenuCommand::open_settings},
    {"Select Theme…", "selvor::SelectTheme", AppMenuCommand::select_theme},
    {"Check for Updates", "", AppMenuCommand::check_for_updates, true},
    {"Send Feedback", "", AppMenuCommand::send_feedback, true},
    {"Quit Selvor", "selvor::CloseApp", AppMenuCommand::quit, true},
}};

} // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const AppMenuRow> app_menu_rows() { return rows; }

void show_about(ShellState &s) {
  s.menus.app_menu_open = false;
  s.overlays.about_open = true;
}

// Closing empties both search texts, so the next opening starts unfiltered. Focus is dropped only
// when it sits in a field listed here; focus in another field survives.
void toggle_settings(ShellState &s) {
  if (s.overlays.settings_open) {
    s.overlays.settings_open = false;
    s.field_texts[FieldKind::SettingsSearch].clear();
    s.field_texts[FieldKind::KeymapSearch].clear();
    auto k = s.focus.focused_field.kind;
    if (!s.focus.focused_field.is_none() &&
        (k == FieldKind::SettingsSearch || k == FieldKind::KeymapSearch ||
         k == FieldKind::ThemeGallerySearch || k == FieldKind::YaakWorkspaceKey))
      drop_focus(s);
    return;
  }
  // Feedback gives way to settings: it is closed first, and its focus is released before the
  // settings search takes it.
  if (s.overlays.feedback_open) {
    s.overlays.feedback_open = false;
    auto k = s.focus.focused_field.kind;
    if (!s.focus.focused_field.is_none() &&
        (k == FieldKind::FeedbackTitle || k == FieldKind::FeedbackMessage ||
         k == FieldKind::FeedbackEmail))
      drop_focus(s);
  }
  s.overlays.settings_open = true;
  focus_field(s, field(FieldKind::SettingsSearch));
}

void run_app_menu_command(ShellState &s, AppMenuCommand command) {
  // Every row closes the menu, whatever its command opens next.
  s.menus.app_menu_open = false;
  switch (command) {
  case AppMenuCommand::about:
    show_about(s);
    break;
  case AppMenuCommand::open_collection:
    dismiss_overlays(s);
    if (s.seams.sidebar)
      s.seams.sidebar->open_collection_folder();
    break;
  case AppMenuCommand::import_collection:
    dismiss_overlays(s);
    if (s.seams.import)
      s.seams.import->start_import();
    break;
  case AppMenuCommand::open_settings:
    // This toggles, so choosing the row while settings are open closes them.
    toggle_settings(s);
    break;
  case AppMenuCommand::select_theme:
    dismiss_overlays(s);
    if (s.seams.settings)
      s.seams.settings->open_theme_selector();
    break;
  case AppMenuCommand::check_for_updates:
    if (s.seams.updates)
      s.seams.updates->check_for_updates_from_menu();
    break;
  case AppMenuCommand::send_feedback:
    if (s.seams.updates)
      s.seams.updates->open_feedback_form();
    break;
  case AppMenuCommand::quit:
    // Only raises a flag; nothing is shut down inside this call.
    s.quit_requested = true;
    break;
  }
}

} // namespace selvor::shell
