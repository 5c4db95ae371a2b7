#pragma once

#include "domain/records/runtime.h"
#include "gui/exec/clock.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// One on/off row of the settings page: what it shows, its value and what a press does.
struct SettingsToggle {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  bool (*get)(const SelvorApp &);
  void (*set)(SelvorApp &);
};

// The key of a row's knob animation.
std::string settings_switch_key(const SettingsToggle &row);
// A press on a row: its setter runs and its knob moves to the new value.
void press_settings_toggle(SelvorApp &app, const SettingsToggle &row, gui::Instant now);
// A request's switch: `toggle` runs and the knob under `key` moves to what `getter` reads.
void press_switch_setting(SelvorApp &app, const std::string &key,
                          const std::function<void(SelvorApp &)> &toggle,
                          const std::function<bool(const SelvorApp &)> &getter, gui::Instant now);

// The rows of each section, in page order, and the three rows the Sync section draws itself.
std::span<const SettingsToggle> appearance_toggles();
std::span<const SettingsToggle> params_headers_toggles();
std::span<const SettingsToggle> requests_toggles();
std::span<const SettingsToggle> responses_toggles();
std::span<const SettingsToggle> git_toggles();
std::span<const SettingsToggle> privacy_toggles();
// Schedule, close and advanced panel.
std::span<const SettingsToggle> sync_toggles();

// The setters that report their new state in the status bar and save.
void toggle_stream_responses(SelvorApp &app);
void toggle_animations(SelvorApp &app);
void toggle_compact_sidebar(SelvorApp &app);
void toggle_label_by_endpoint(SelvorApp &app);
void toggle_sidebar_age(SelvorApp &app);
void toggle_kv_grid_layout(SelvorApp &app);
void toggle_full_kv_values(SelvorApp &app);
void toggle_kv_notes(SelvorApp &app);
void toggle_autosave_requests(SelvorApp &app);
void toggle_auto_date_parsing(SelvorApp &app);
void toggle_telemetry_diagnostics(SelvorApp &app);
void toggle_sync_on_close(SelvorApp &app);
// Off sets the interval to 0; on restores the interval chosen last (at least 1 minute).
void toggle_sync_schedule(SelvorApp &app);
// Turning it off closes the sync panel the status bar opened.
void toggle_advanced_sync_panel(SelvorApp &app);
// Every open tab's URL shows its enabled query (on) or none (off). The query rows stay as
// they are and ":name" segments stay in the URL: the text changes, the request sent does
// not, so no tab counts it as an edit.
void toggle_full_url_params(SelvorApp &app);

// The Sync section's interval choices, in minutes.
inline constexpr std::uint32_t sync_interval_choices[] = {1, 5, 10, 15, 30, 60};
// Sets the interval (at least 1), which turns the schedule on; reports and saves.
void choose_sync_interval(SelvorApp &app, std::uint32_t minutes);

// The default syntax of new scripts. Postman or Bruno also converts the scripts of the other
// foreign syntax, in the library and the open tabs, where a conversion exists.
void set_script_syntax(SelvorApp &app, ScriptSyntax syntax);
std::string_view script_syntax_label(ScriptSyntax syntax);

} // namespace selvor::shell
