#pragma once

#include "domain/records/keymap_preset.h"
#include "gui/exec/clock.h"
#include "keymap/app_actions.h"
#include "keymap/key_shortcut.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::settings {

// How long a re-bound row shows its success highlight.
inline constexpr std::chrono::milliseconds rebound_highlight{1200};

// One shortcut row of the keymap page, derived afresh for every frame.
struct KeymapRow {
  AppActionIndex action = no_app_action;
  KeyShortcut binding;
  bool modified = false;
  bool recording = false;
  bool recently_rebound = false;
  bool locked = false;
  bool last_in_group = false;
};

struct KeymapGroupRows {
  std::string_view title;
  std::vector<KeymapRow> rows;
};

// The groups with at least one row the search text (lower-cased, not trimmed) keeps.
std::vector<KeymapGroupRows> keymap_page_rows(const SelvorApp &app, std::string_view search,
                                              gui::Instant now);

// The search text of the page, lower-cased.
std::string keymap_search_text(const SelvorApp &app);

std::string_view keymap_preset_display_name(KeymapPreset preset);

// A row pressed: starts recording for it, or stops when it is the one recording; the tab
// position row cannot be re-bound.
void toggle_shortcut_recording(SelvorApp &app, AppActionIndex action);
// The row's override goes; recording carries on.
void reset_shortcut_row(SelvorApp &app, AppActionIndex action);
// Every override goes and recording stops.
void reset_all_shortcuts(SelvorApp &app);
// Another base keymap drops every override; the menu closes either way.
void choose_page_keymap_preset(SelvorApp &app, KeymapPreset preset);
void toggle_preset_menu(SelvorApp &app);
// The pointer over the menu's option `option` lights it; leaving it puts the light out.
void hover_preset_option(SelvorApp &app, std::size_t option, bool over);
void stop_recording(SelvorApp &app);

} // namespace selvor::settings
