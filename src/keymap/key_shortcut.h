#pragma once

#include "base/error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {
struct Keystroke;
}

namespace selvor {

// One keystroke of the shortcut table and of the user's overrides: a view of gui::Keystroke,
// read and written by the framework's parser and printer in the settings' text forms.
struct KeyShortcut {
  std::string key; // the framework's key name: "a", "[", "\\", "enter", "escape", "f5", or empty
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool platform = false; // the Super (Windows) key

  // Keys compare by what they name, so "esc" read from a file equals "escape" from an event.
  friend bool operator==(const KeyShortcut &a, const KeyShortcut &b);
};

// "ctrl-shift-w", "Ctrl+Shift+W", "ctrl--", "secondary-s" (platform true: macOS); modifiers
// in any order. A key the framework does not know is refused with its message.
std::expected<KeyShortcut, Error> parse_keystroke(std::string_view text, bool platform);

// "ctrl-alt-shift-cmd-" then the key; "esc" is written "escape".
std::string keystroke_to_text(const KeyShortcut &shortcut);

// "Ctrl", "Alt", "Shift", "Win", then the key's label.
std::vector<std::string> keystroke_key_caps(const KeyShortcut &shortcut);
// The caps joined with "+".
std::string keystroke_label(const KeyShortcut &shortcut);

// The shortcut a key-down event gives; none for a modifier or lock key pressed alone.
std::optional<KeyShortcut> keystroke_from_event(const gui::Keystroke &event);
// The same for one keystroke of a framework binding.
std::optional<KeyShortcut> keystroke_from_binding(const gui::Keystroke &keystroke);

bool keystroke_matches_event(const KeyShortcut &shortcut, const gui::Keystroke &event);

// The key in the form keys are compared in ("esc" and "escape" both give "escape").
std::string normalized_shortcut_key(std::string_view key);

} // namespace selvor
