/*
 * Works out which keystroke an application action has, and labels, checks and searches those
 * keystrokes. A lookup tries the user's overrides first, then a table made from the default
 * document with the preset's document laid over it; each thread keeps the last such table it
 * built. The keystroke lists near the end read the same documents but keep the raw text of each
 * binding, chords included, because unbinding an action needs all its keys and not just one.
 */
#include "keymap/shortcut_table.h"

#include "base/try.h"
#include "domain/text/ascii.h"

#include <cstdio>
#include <cstdlib>

namespace selvor {
namespace {

// Off macOS the table reads this platform's documents, the ones the live keymap is built from,
// not the Windows ones: the settings page then shows what the keys really do. The two default
// documents differ only in text-input bindings, which never enter the table.
KeymapPlatform family(bool platform) {
  return platform ? KeymapPlatform::macos : current_keymap_platform;
}

// Measures the first run of non-blank characters and accepts the text if only blanks follow: "
// ctrl-k " passes, "ctrl-k ctrl-s" is a chord and fails, and blank text fails too.
bool single_keystroke(std::string_view keys) {
  const size_t first = keys.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos)
    return false;
  const size_t end = keys.find_first_of(" \t\r\n\f\v", first);
  return end == std::string_view::npos ||
         keys.find_first_not_of(" \t\r\n\f\v", end) == std::string_view::npos;
}

// Used where the built-in documents do not yield a shortcut; no caller could go on without one, so
// the process ends with the message on stderr.
[[noreturn]] void broken_invariant(const std::string &message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

// Ctrl and a digit 1 to 8 belong to tab switching, which the root key handler does itself.
bool is_tab_switch(const KeyShortcut &s) {
  return s.ctrl && !s.alt && !s.shift && !s.platform && s.key.size() == 1 && s.key[0] >= '1' &&
         s.key[0] <= '8';
}

} // namespace

// The length test lets through two or three characters, so after the optional plus there are at
// most two digits: "f12" and "f+5" pass, "f+" has no digit left and "f123" is too long.
bool is_function_key(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'f')
    return false;
  std::string_view digits = key.substr(1);
  if (digits[0] == '+')
    digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 2)
    return false;
  for (char c : digits)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// Looks at each section whatever its context. Chords and values that name no application action
// are passed over, but a single keystroke that does not parse fails the whole table.
std::expected<ShortcutTable, Error> single_stroke_table(std::span<const KeymapFileSection> sections,
                                                        bool platform) {
  ShortcutTable table;
  for (const KeymapFileSection &section : sections)
    for (const auto &[keys, value] : section.bindings) {
      if (!single_keystroke(keys))
        continue;
      auto name = binding_action_name(value);
      if (!name)
        continue;
      auto index = app_action_from_name(*name);
      if (!index)
        continue;
      // Assignment makes the later binding win: an action bound to ctrl-a and then to ctrl-b ends
      // up with ctrl-b alone.
      table[*index] = SELVOR_TRY(parse_keystroke(keys, platform));
    }
  return table;
}

std::expected<ShortcutTable, Error> asset_shortcut_table(std::string_view path, bool platform) {
  auto text = embedded_keymap_text(path);
  if (!text)
    return std::unexpected("Keymap asset not found: " + std::string(path));
  auto sections = SELVOR_TRY(parse_keymap_sections(*text));
  return single_stroke_table(sections, platform);
}

std::expected<ShortcutTable, Error> preset_shortcut_table(KeymapPreset preset, bool platform) {
  // The defaults go in first, so an action the preset gives no single keystroke keeps its default
  // one, and a preset without a document of its own yields the plain defaults.
  auto table = asset_shortcut_table(default_keymap_path(family(platform)), platform);
  if (!table)
    return table;
  if (auto path = preset_keymap_path(family(platform), preset)) {
    auto over = asset_shortcut_table(*path, platform);
    if (!over)
      return over;
    for (auto &[index, shortcut] : *over)
      (*table)[index] = std::move(shortcut);
  }
  return table;
}

KeyShortcut preset_default_shortcut(AppActionIndex index, KeymapPreset preset, bool platform) {
  struct Cache {
    bool platform;
    KeymapPreset preset;
    ShortcutTable table;
  };
  // One table per thread needs no lock. It is rebuilt when the platform or the preset differs from
  // the last call, so calls that alternate between two presets parse the documents each time.
  thread_local std::optional<Cache> cache;
  if (!cache || cache->platform != platform || cache->preset != preset) {
    auto table = preset_shortcut_table(preset, platform);
    if (!table)
      broken_invariant(table.error().message);
    cache = Cache{platform, preset, std::move(*table)};
  }
  auto it = cache->table.find(index);
  // An action must have at least one single-keystroke binding in the default or preset document
  // before it is looked up here; a chord does not count.
  if (it == cache->table.end())
    broken_invariant("missing keymap binding for " + std::string(app_action_full_name(index)) +
                     " in preset " + std::string(keymap_preset_name(preset)));
  // Returned by value, so the caller's shortcut outlives the next rebuild of the cache.
  return it->second;
}

KeyShortcut shortcut_for_action(const ShortcutOverrides &overrides, AppActionIndex index) {
  if (auto it = overrides.overrides.find(index); it != overrides.overrides.end())
    return it->second;
  return preset_default_shortcut(index, overrides.preset, false);
}

std::string shortcut_label(const ShortcutOverrides &overrides, AppActionIndex index) {
  // This action stands for a range of keys, which no single keystroke can show, hence the fixed
  // label.
  if (index == switch_to_tab_group)
    return std::string(tab_group_label);
  return keystroke_label(shortcut_for_action(overrides, index));
}

void set_shortcut_override(ShortcutOverrides &overrides, AppActionIndex index,
                           const KeyShortcut &shortcut) {
  // Only differences from the preset are stored. Choosing the default again removes the entry, and
  // the action then follows the preset if that changes later. The preset must therefore be set
  // before this comparison.
  if (shortcut == preset_default_shortcut(index, overrides.preset, false))
    overrides.overrides.erase(index);
  else
    overrides.overrides[index] = shortcut;
}

std::optional<std::string> validate_shortcut(const ShortcutOverrides &overrides,
                                             AppActionIndex index, const KeyShortcut &shortcut) {
  if (shortcut.key.empty())
    return "Shortcut cannot be empty.";
  // A bare "a" would fire while typing and is refused; a bare "f5" is accepted.
  if (!shortcut.ctrl && !shortcut.alt && !shortcut.shift && !shortcut.platform &&
      !is_function_key(shortcut.key))
    return "Add a modifier key (Ctrl, Alt, or Shift).";
  // Other modifiers do not lift this: Ctrl+Alt+Tab is refused as well.
  if (shortcut.alt && (shortcut.key == "f4" || shortcut.key == "tab"))
    return "This shortcut is reserved by the OS.";
  for (const KeymapActionGroup &group : keymap_action_groups())
    for (AppActionIndex other = group.first; other <= group.last; ++other) {
      // Skipping the action itself lets the user confirm the shortcut it already has.
      if (other == index)
        continue;
      if (other == switch_to_tab_group) {
        // Ctrl+1 to Ctrl+8 stay the tab switch's: taken by another action, a tab is lost.
        if (is_tab_switch(shortcut))
          return "This shortcut is already in use.";
        continue;
      }
      // Compares shortcuts in force, not defaults. If another action moved from ctrl-k to ctrl-j,
      // ctrl-k is free again and ctrl-j is taken.
      if (shortcut_for_action(overrides, other) == shortcut)
        return "This shortcut is already in use.";
    }
  return std::nullopt;
}

std::vector<std::string> keystrokes_for_action(std::span<const KeymapFileSection> sections,
                                               AppActionIndex index) {
  std::vector<std::string> out;
  for (const KeymapFileSection &section : sections)
    for (const auto &[keys, value] : section.bindings) {
      auto name = binding_action_name(value);
      // A name that is no application action gives an empty optional, which equals no index.
      if (name && app_action_from_name(*name) == index)
        out.push_back(keys);
    }
  return out;
}

// A document that is absent or does not parse gives an empty list here, where asset_shortcut_table
// reports an error.
std::vector<std::string> asset_keystrokes_for_action(AppActionIndex index, std::string_view path) {
  auto text = embedded_keymap_text(path);
  if (!text)
    return {};
  auto sections = parse_keymap_sections(*text);
  if (!sections)
    return {};
  return keystrokes_for_action(*sections, index);
}

// The preset's keys replace the default ones as a whole and are not merged with them: with ctrl-p
// in the preset and ctrl-o in the defaults, only ctrl-p is returned. The defaults count when the
// preset has no key for the action.
std::vector<std::string> base_keystrokes_for_action(AppActionIndex index, KeymapPreset preset,
                                                    bool platform) {
  if (auto path = preset_keymap_path(family(platform), preset)) {
    auto keys = asset_keystrokes_for_action(index, *path);
    if (!keys.empty())
      return keys;
  }
  return asset_keystrokes_for_action(index, default_keymap_path(family(platform)));
}

AppActionIndex action_matches_query(std::span<const AppActionIndex> indexes, std::string_view query,
                                    const ShortcutOverrides &overrides) {
  for (AppActionIndex index : indexes) {
    // An empty query matches at once, so an unfiltered group yields its first index, while an
    // empty group yields no_app_action.
    if (query.empty())
      return index;
    std::string_view group_title;
    for (const KeymapActionGroup &g : keymap_action_groups())
      if (index >= g.first && index <= g.last)
        group_title = g.title;
    const std::string fields[] = {
        ascii_lower(app_action_display_name(index)),
        ascii_lower(shortcut_label(overrides, index)),
        ascii_lower(shortcut_for_action(overrides, index).key),
        ascii_lower(app_action_keymap_id(index)),
        ascii_lower(group_title),
    };
    // A match is a plain substring search in lower-cased fields, so a query holding a capital
    // letter could not match.
    for (const std::string &field : fields)
      if (field.find(query) != std::string::npos)
        return index;
  }
  return no_app_action;
}

} // namespace selvor
