#pragma once

#include "gui/core/error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

struct Modifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false; // the Super (Windows) key; the command key on macOS
  bool function = false;

  friend bool operator==(const Modifiers &, const Modifiers &) = default;
};

// One key press: its modifiers, the key's name in lower case ("a", "enter", "escape", "f5",
// "[", "{") and, for a key event, the text the key produced.
//
// Keystroke text is modifiers and key joined by "-": "ctrl-shift-s", "alt-up", "ctrl--".
// Modifier names: ctrl/control, alt/option, shift, cmd/super/win/platform, fn, and
// secondary (Ctrl on this platform). Key names are normalised on parsing, so "esc" and
// "escape", or "return" and "enter", give the same keystroke.
struct Keystroke {
  Modifiers modifiers;
  std::string key;
  std::optional<std::string> key_char;

  // One keystroke; an invalid text gives the message "Invalid keystroke '<text>': <reason>".
  static std::expected<Keystroke, Error> parse(std::string_view text);

  // The text form, modifiers in the order ctrl, alt, shift, super, fn. Parses back equal.
  // `platform_name` is the word written for the platform modifier ("super", or "cmd").
  std::string unparse(std::string_view platform_name = "super") const;

  // Labels for display: "Ctrl", "Alt", "Shift", "Super", "Fn" for the modifiers held, then
  // the key ("S", "Enter", "Esc", "F5", "↑").
  std::vector<std::string> key_caps() const;

  // True for a press of a modifier key alone ("shift", "control", "alt", "super").
  bool is_modifier_key() const;

  // Whether a key event triggers this keystroke: same modifiers (fn aside) and same key,
  // where a shifted symbol equals its base key with Shift ("ctrl-{" is "ctrl-shift-[").
  bool matches(const Keystroke &event) const;

  // Equal as bindings: the same test as matches(), in both directions.
  friend bool operator==(const Keystroke &a, const Keystroke &b) { return a.matches(b); }
};

// The modifier a name gives (ctrl/control, alt/option/opt, shift, cmd/command/super/win/platform,
// fn, secondary as Ctrl), in any case; none for any other word.
std::optional<Modifiers> modifier_named(std::string_view name);

// Several keystrokes separated by whitespace ("ctrl-k ctrl-s"): a chord. Empty text is invalid.
std::expected<std::vector<Keystroke>, Error> parse_keystrokes(std::string_view text);

// Keystrokes written back, joined by single spaces.
std::string unparse_keystrokes(const std::vector<Keystroke> &keystrokes);

} // namespace gui
