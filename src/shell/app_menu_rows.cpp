#include "shell/app_menu_rows.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "app/services/updates_crash_services.h"
#include "features/settings/settings.h"
#include "features/sidebar/sidebar.h"
#include "features/themes/themes.h"
#include "shell/focus.h"
#include "shell/switchers.h"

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

std::span<const AppMenuRow> app_menu_rows() { return rows; }

void show_about(ShellState &s) {
  s.menus.app_menu_open = false;
  s.overlays.about_open = true;
}

void toggle_settings(ShellState &s) {
  if (s.overlays.settings_open) {
    if (s.app)
      reset_settings_section_forms(*s.app);
    s.overlays.settings_open = false;
    s.field_texts[FieldKind::SettingsSearch].clear();
    s.field_texts[FieldKind::KeymapSearch].clear();
    // A shortcut being recorded and the Yaak key asked for end with the page.
    if (s.app) {
      s.app->recording_shortcut = no_app_action;
      s.app->recording_message.clear();
    }
    s.overlays.yaak_key_prompt_open = false;
    auto k = s.focus.focused_field.kind;
    if (!s.focus.focused_field.is_none() &&
        (k == FieldKind::SettingsSearch || k == FieldKind::KeymapSearch ||
         k == FieldKind::ThemeGallerySearch || k == FieldKind::YaakWorkspaceKey))
      drop_focus(s);
    return_to_kept_field(s);
    return;
  }
  if (s.overlays.feedback_open) {
    s.overlays.feedback_open = false;
    if (s.app)
      s.app->feedback.error.reset();
    auto k = s.focus.focused_field.kind;
    if (!s.focus.focused_field.is_none() &&
        (k == FieldKind::FeedbackTitle || k == FieldKind::FeedbackMessage ||
         k == FieldKind::FeedbackEmail))
      drop_focus(s);
  }
  close_switchers(s);
  // A right-click menu left open under the page would take the page's Escape, and show again
  // once the page is gone.
  close_pop_up_menus(s);
  s.overlays.settings_open = true;
  s.settings_section = 0;
  s.settings_subform.reset();
  s.settings_page_scroll = gui::ScrollHandle();
  if (s.app) {
    s.app->recording_shortcut = no_app_action;
    s.app->recording_message.clear();
  }
  keep_field_to_return(s);
  focus_field(s, field(FieldKind::SettingsSearch));
}

void run_app_menu_command(ShellState &s, AppMenuCommand command) {
  // Every row closes the menu, whatever its command opens next: left open under the settings
  // page or the close prompt, it would show again over the window once they are gone. Opening
  // the menu closed the other popovers already, so only the rows that open a page or a picker
  // dismiss the overlays first.
  s.menus.app_menu_open = false;
  SelvorApp *a = s.app;
  switch (command) {
  case AppMenuCommand::about:
    show_about(s);
    break;
  case AppMenuCommand::open_collection:
    dismiss_overlays(s);
    if (a && a->services.sidebar)
      a->services.sidebar->open_collection_folder(*a);
    break;
  case AppMenuCommand::import_collection:
    dismiss_overlays(s);
    if (a && a->services.onboarding)
      a->services.onboarding->start_import(*a);
    break;
  case AppMenuCommand::open_settings:
    toggle_settings(s);
    break;
  case AppMenuCommand::select_theme:
    dismiss_overlays(s);
    if (a && a->services.themes)
      a->services.themes->open_theme_selector(*a);
    break;
  case AppMenuCommand::check_for_updates:
    if (a && a->services.updates_crash)
      a->services.updates_crash->check_for_updates_from_menu(*a);
    break;
  case AppMenuCommand::send_feedback:
    if (a && a->services.updates_crash)
      a->services.updates_crash->open_feedback_form(*a);
    break;
  case AppMenuCommand::quit:
    s.quit_requested = true;
    break;
  }
}

} // namespace selvor::shell
