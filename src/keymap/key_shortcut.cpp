/*
 * Converts shortcuts between settings text, framework keystrokes and the labels shown to the user,
 * and tests them against key events. Parsed text and recorded events both end in store_key, so
 * brackets, enter and backslash are stored in one spelling whichever way they came. Other aliases
 * may remain in a stored key, which is why comparison and writing go through
 * normalized_shortcut_key and event matching accepts several names.
 */
#include "keymap/key_shortcut.h"

#include "base/try.h"
#include "domain/text/ascii.h"

#include "gui/keymap/keystroke.h"
#include "keymap/framework_error.h"

#include <array>

namespace selvor {
namespace {

// Brackets typed with Shift are stored as the bracket key with Shift.
void store_key(KeyShortcut &s, std::string key) {
  if (key == "{") {
    s.key = "[";
    s.shift = true;
  } else if (key == "}") {
    s.key = "]";
    s.shift = true;
  } else if (key == "return") {
    s.key = "enter";
  } else if (key == "backslash") {
    s.key = "\\";
  } else {
    s.key = std::move(key);
  }
}

} // namespace

// Lower-cases first, so the table needs only lower-case aliases: "ArrowUp" becomes "arrowup", then
// "up". An unknown key comes back lower-cased. Shifted brackets are left alone, as folding them
// also changes the Shift flag; store_key does that.
std::string normalized_shortcut_key(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> aliases{{
      {"esc", "escape"},
      {"return", "enter"},
      {"arrowup", "up"},
      {"arrowdown", "down"},
      {"arrowleft", "left"},
      {"arrowright", "right"},
      {" ", "space"},
      {"backslash", "\\"},
      {"del", "delete"},
  }};
  std::string k = ascii_lower(key);
  for (const auto &[alias, name] : aliases)
    if (k == alias)
      return std::string(name);
  return k;
}

// Ctrl with "esc" equals Ctrl with "Escape". A hash or ordering of shortcuts would have to use the
// normalized key too.
bool operator==(const KeyShortcut &a, const KeyShortcut &b) {
  return a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift && a.platform == b.platform &&
         normalized_shortcut_key(a.key) == normalized_shortcut_key(b.key);
}

std::expected<KeyShortcut, Error> parse_keystroke(std::string_view text, bool platform) {
  const std::string_view trimmed = trim_ascii(text);
  if (trimmed.empty())
    return std::unexpected(std::string("Empty keystroke"));
  // Settings write "-" or "+" between the parts and the modifiers in any order; the framework's
  // parser reads the ordered "-" form they are brought into.
  const char sep = trimmed.find('-') != std::string_view::npos ? '-' : '+';
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Empty parts are kept, since they show where the separator itself is the key: "ctrl--" splits
  // into "ctrl" and two empty parts.
  while (true) {
    const size_t at = trimmed.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(trimmed.substr(start));
      break;
    }
    parts.push_back(trimmed.substr(start, at - start));
    start = at + 1;
  }
  gui::Modifiers modifiers;
  std::optional<std::string> key;
  if (parts.size() >= 2 && parts.back().empty()) {
    parts.pop_back();
    // The separator itself is the key: "ctrl--", "ctrl++", "-".
    if (!parts.empty() && parts.back().empty())
      parts.pop_back();
    key = std::string(1, sep);
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    // "secondary" has no fixed modifier; the caller's `platform` flag decides between the platform
    // key and Ctrl.
    if (iequals_ascii(part, "secondary")) {
      (platform ? modifiers.platform : modifiers.control) = true;
    } else if (auto named = gui::modifier_named(part)) {
      modifiers.control |= named->control;
      modifiers.alt |= named->alt;
      modifiers.shift |= named->shift;
      modifiers.platform |= named->platform;
    } else if (key) {
      // Allows one leftover empty part at the end: "--" splits into three, of which two were
      // removed above. Any other second key, such as the "b" of "a-b", is an error.
      if (part.empty() && i + 1 == parts.size())
        continue;
      return std::unexpected("Unexpected token '" + std::string(part) + "' in keystroke '" +
                             std::string(text) + "'");
    } else {
      key = std::string(part);
    }
  }
  if (!key)
    return std::unexpected("Missing base key in keystroke '" + std::string(text) + "'");
  KeyShortcut out;
  // An empty part is the empty key ("+ctrl"): the framework's form has no way to write it.
  if (key->empty()) {
    out.ctrl = modifiers.control;
    out.alt = modifiers.alt;
    out.shift = modifiers.shift;
    out.platform = modifiers.platform;
    return out;
  }
  // Writing the parts out and parsing them again gives them the framework's order and puts the key
  // through its parser, whose error is passed on.
  gui::Keystroke ordered;
  ordered.modifiers = modifiers;
  ordered.key = *key;
  auto parsed = SELVOR_TRY(with_selvor_error(gui::Keystroke::parse(ordered.unparse())));
  out.ctrl = parsed.modifiers.control;
  out.alt = parsed.modifiers.alt;
  out.shift = parsed.modifiers.shift;
  out.platform = parsed.modifiers.platform;
  // Must follow the copy of the modifiers: for "{" it sets Shift, which the copy would otherwise
  // overwrite.
  store_key(out, std::move(parsed.key));
  return out;
}

std::string keystroke_to_text(const KeyShortcut &s) {
  gui::Keystroke k;
  k.modifiers.control = s.ctrl;
  k.modifiers.alt = s.alt;
  k.modifiers.shift = s.shift;
  k.modifiers.platform = s.platform;
  // Normalized so that equal shortcuts give the same text.
  k.key = normalized_shortcut_key(s.key);
  // Stored keymaps name the platform key "cmd".
  return k.unparse("cmd");
}

std::vector<std::string> keystroke_key_caps(const KeyShortcut &s) {
  std::vector<std::string> caps;
  if (s.ctrl)
    caps.emplace_back("Ctrl");
  if (s.alt)
    caps.emplace_back("Alt");
  if (s.shift)
    caps.emplace_back("Shift");
  if (s.platform)
    caps.emplace_back("Win");
  if (s.key == "esc" || s.key == "escape")
    caps.emplace_back("Esc");
  else if (s.key == "up")
    caps.emplace_back("↑");
  else if (s.key == "down")
    caps.emplace_back("↓");
  else if (s.key == "left")
    caps.emplace_back("←");
  else if (s.key == "right")
    caps.emplace_back("→");
  else {
    std::string cap = s.key;
    // Only an ASCII first letter is raised: "enter" becomes "Enter", while "[" stays as it is.
    if (!cap.empty() && cap[0] >= 'a' && cap[0] <= 'z')
      cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
    caps.push_back(std::move(cap));
  }
  return caps;
}

// Joins the caps in their fixed order, so Ctrl, Shift and "k" give "Ctrl+Shift+K".
std::string keystroke_label(const KeyShortcut &shortcut) {
  std::string out;
  for (const std::string &cap : keystroke_key_caps(shortcut)) {
    if (!out.empty())
      out += '+';
    out += cap;
  }
  return out;
}

std::optional<KeyShortcut> keystroke_from_event(const gui::Keystroke &event) {
  std::string key = ascii_lower(event.key);
  // A modifier or lock key pressed alone makes no shortcut.
  for (std::string_view modifier :
       {"alt", "meta", "shift", "super", "control", "numlock", "capslock", "scrolllock"})
    if (key == modifier)
      return std::nullopt;
  KeyShortcut out;
  out.ctrl = event.modifiers.control;
  out.alt = event.modifiers.alt;
  out.shift = event.modifiers.shift;
  out.platform = event.modifiers.platform;
  store_key(out, std::move(key));
  return out;
}

std::optional<KeyShortcut> keystroke_from_binding(const gui::Keystroke &keystroke) {
  return keystroke_from_event(keystroke);
}

bool keystroke_matches_event(const KeyShortcut &s, const gui::Keystroke &event) {
  const std::string key = ascii_lower(event.key);
  // Shift is left out here because the bracket case below has its own rule for it.
  if (event.modifiers.control != s.ctrl || event.modifiers.alt != s.alt ||
      event.modifiers.platform != s.platform)
    return false;
  // Stored "[" with Shift matches an event of "{" whatever its Shift flag, or "[" with Shift held.
  // The general Shift test would reject a "{" reported without the flag.
  if ((s.key == "[" || s.key == "]") && s.shift && key.size() == 1) {
    const char shifted = s.key == "[" ? '{' : '}';
    return key[0] == shifted || (key == s.key && event.modifiers.shift);
  }
  if (event.modifiers.shift != s.shift)
    return false;
  auto any_of = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (key == n)
        return true;
    return false;
  };
  if (s.key == "up")
    return any_of({"up", "arrowup"});
  if (s.key == "down")
    return any_of({"down", "arrowdown"});
  if (s.key == "left")
    return any_of({"left", "arrowleft"});
  if (s.key == "right")
    return any_of({"right", "arrowright"});
  if (s.key == "enter")
    return any_of({"enter", "return"});
  if (s.key == "esc" || s.key == "escape")
    return any_of({"esc", "escape"});
  if (s.key == "space")
    return any_of({"space", " "});
  if (s.key == "\\")
    return any_of({"\\", "backslash"});
  if (s.key == "tab" || s.key == "delete" || s.key == "backspace")
    return key == s.key;
  // The remaining keys compare without regard to ASCII case, so a stored "K" matches the event key
  // "k".
  return iequals_ascii(key, s.key);
}

} // namespace selvor
