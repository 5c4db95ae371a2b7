#pragma once

#include <array>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keymap/app_actions.h"
#include "keymap/key_shortcut.h"
#include "keymap/keymap_file.h"

namespace selvor {

// One single keystroke per application action.
using ShortcutTable = std::map<AppActionIndex, KeyShortcut>;

// The application shortcuts the user re-bound, and the preset in force.
struct ShortcutOverrides {
  std::map<AppActionIndex, KeyShortcut> overrides;
  KeymapPreset preset = KeymapPreset::Selvor;
};

// The platform flag is true for the macOS documents; false gives this build's Linux ones.
std::expected<ShortcutTable, Error> single_stroke_table(std::span<const KeymapFileSection> sections,
                                                        bool platform);
std::expected<ShortcutTable, Error> asset_shortcut_table(std::string_view path, bool platform);
std::expected<ShortcutTable, Error> preset_shortcut_table(KeymapPreset preset, bool platform);

KeyShortcut preset_default_shortcut(AppActionIndex index, KeymapPreset preset, bool platform);
KeyShortcut shortcut_for_action(const ShortcutOverrides &overrides, AppActionIndex index);
std::string shortcut_label(const ShortcutOverrides &overrides, AppActionIndex index);
void set_shortcut_override(ShortcutOverrides &overrides, AppActionIndex index,
                           const KeyShortcut &shortcut);

// One of the recording page's messages, or none when the shortcut is acceptable.
// F1 to F99 ("f5", "f12", also "f+5"): the keys a shortcut may hold without a modifier.
bool is_function_key(std::string_view key);
std::optional<std::string> validate_shortcut(const ShortcutOverrides &overrides,
                                             AppActionIndex index, const KeyShortcut &shortcut);

std::vector<std::string> keystrokes_for_action(std::span<const KeymapFileSection> sections,
                                               AppActionIndex index);
std::vector<std::string> asset_keystrokes_for_action(AppActionIndex index, std::string_view path);
std::vector<std::string> base_keystrokes_for_action(AppActionIndex index, KeymapPreset preset,
                                                    bool platform);

// The keymap page's search: the first index of the group that matches the trimmed,
// lower-cased query, or 34.
AppActionIndex action_matches_query(std::span<const AppActionIndex> indexes, std::string_view query,
                                    const ShortcutOverrides &overrides);

} // namespace selvor
