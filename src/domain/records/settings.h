/*
 * Holds the user's preferences as one flat value, in which the member initialisers are the
 * complete set of defaults. Equality is memberwise and so also covers `kind` and `schema_version`:
 * two documents with the same preferences but different versions compare unequal.
 */
#pragma once

#include "domain/records/enum_text.h"
#include "domain/records/git_panel_prefs.h"
#include "domain/records/keymap_preset.h"
#include "domain/records/runtime.h"

#include <cstdint>
#include <string>

namespace selvor {

// The user's settings (kind "selvor-settings").
struct SettingsDocument {
  std::string kind = "selvor-settings";
  std::uint32_t schema_version = 1;
  std::string theme = "One Dark";
  bool animations = true;
  bool stream_responses = true;
  bool show_full_url_params = true;
  bool compact_sidebar = false;
  bool show_sidebar_age = true;
  bool label_requests_by_endpoint = true;
  bool kv_grid_layout = true;
  bool always_show_full_kv = false;
  bool show_kv_notes = true;
  bool auto_date_parsing = true;
  bool cookies_enabled = true;
  ScriptSyntax script_syntax = ScriptSyntax::scrivel;
  bool onboarding_done = false;
  bool starter_collection_seeded = false;
  // 0: no scheduled sync.
  std::uint32_t git_sync_interval_minutes = 0;
  bool git_sync_on_close = false;
  bool show_advanced_sync_panel = false;
  bool autosave_requests = true;
  // Crash reports leave the machine only once the user has turned them on.
  bool telemetry_diagnostics = false;
  bool git_group_by_status = true;
  bool git_confirm_discard = true;
  bool git_collapse_untracked = false;
  GitPanelPrefs git_panel;
  KeymapPreset keymap_preset = KeymapPreset::Selvor;

  bool operator==(const SettingsDocument &) const = default;
};

// Takes its values from the member initialisers alone, so changing a default there changes this
// result and every other newly made SettingsDocument too.
inline SettingsDocument default_settings_document() { return SettingsDocument{}; }

} // namespace selvor
