/*
 * Converts between keystroke text and Keystroke values, and settles when two keystrokes are the
 * same. Parsing cuts the key off at the last separator, collects the modifiers before it and
 * brings the key to one lower-case name, which the text form and the display labels then start
 * from. Comparison reduces both sides to a base key plus Shift on the fly, so the stored key keeps
 * the symbol that was written. A chord is the same parse applied word by word.
 */
#include "gui/keymap/keystroke.h"

#include "base/try.h"

#include "gui/text/ascii.h"

#include <algorithm>
#include <array>
#include <utility>

namespace gui {
namespace {

// Looked up after lower-casing. "ctrl" is listed for text where it is the key itself, as in
// "shift-ctrl"; in front of a separator it goes through modifier_named instead.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> key_aliases{{
    {"esc", "escape"},
    {"return", "enter"},
    {"del", "delete"},
    {"ins", "insert"},
    {"pgup", "pageup"},
    {"pgdown", "pagedown"},
    {"arrowup", "up"},
    {"arrowdown", "down"},
    {"arrowleft", "left"},
    {"arrowright", "right"},
    {"backslash", "\\"},
    {"minus", "-"},
    {"plus", "+"},
    {"ctrl", "control"},
}};

constexpr std::array<std::string_view, 30> named_keys{
    "enter", "escape",   "tab",      "space", "backspace",   "delete",    "insert",  "home",
    "end",   "pageup",   "pagedown", "up",    "down",        "left",      "right",   "menu",
    "cut",   "copy",     "paste",    "undo",  "redo",        "shift",     "control", "alt",
    "super", "capslock", "numlock",  "pause", "printscreen", "scrolllock"};

constexpr std::array<std::string_view, 4> modifier_keys{"shift", "control", "alt", "super"};

// US layout: each shifted symbol and the key that produces it.
constexpr std::string_view shifted_symbols = "~!@#$%^&*()_+{}|:\"<>?";
// Paired with shifted_symbols by position, so both strings must keep the same length and order:
// "{" and "[" both stand at index 13.
constexpr std::string_view base_symbols = "`1234567890-=[]\\;',./";

bool is_function_key(std::string_view key) {
  // At most two digits follow the "f", so the number below stays under 100 and cannot overflow.
  if (key.size() < 2 || key.size() > 3 || key[0] != 'f')
    return false;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9')
      return false;
    n = n * 10 + (c - '0');
  }
  // Accepts f1 to f35. A leading zero is refused, so "f05" does not become a second name for "f5".
  return key[1] != '0' && n >= 1 && n <= 35;
}

// True when the text is exactly one UTF-8 encoded code point.
bool is_single_character(std::string_view text) {
  if (text.empty())
    return false;
  const auto c = static_cast<unsigned char>(text[0]);
  // The lead byte gives the sequence length: 0xC3 starts two bytes, so "é" passes. A byte that
  // cannot start a sequence gives 0, which never equals the size of a non-empty text. The bytes
  // after the first are not examined.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  return len == text.size();
}

std::optional<std::string> normalize_key(std::string_view part) {
  // Upper case is folded, not read as Shift: "ctrl-S" parses the same as "ctrl-s".
  std::string key = ascii_lower(part);
  for (const auto &[alias, name] : key_aliases)
    if (key == alias)
      return std::string(name);
  if (is_single_character(key) && key != " ")
    return key;
  if (key == " ")
    return std::string("space");
  if (std::find(named_keys.begin(), named_keys.end(), key) != named_keys.end() ||
      is_function_key(key))
    return key;
  return std::nullopt;
}

bool set_modifier(Modifiers &m, std::string_view part) {
  const auto named = modifier_named(part);
  if (!named)
    return false;
  // Flags are only ever added, so repeated names do no harm: "ctrl-control-a" equals "ctrl-a".
  m.control |= named->control;
  m.alt |= named->alt;
  m.shift |= named->shift;
  m.platform |= named->platform;
  m.function |= named->function;
  return true;
}

std::string invalid(std::string_view text, std::string_view reason) {
  std::string out = "Invalid keystroke '";
  out += text;
  out += "': ";
  out += reason;
  return out;
}

// The form keys are compared in: a shifted symbol becomes its base key with Shift.
std::pair<Modifiers, std::string_view> comparable(const Keystroke &k) {
  Modifiers m = k.modifiers;
  m.function = false;
  std::string_view key = k.key;
  // "ctrl-{", "ctrl-shift-{" and "ctrl-shift-[" all come out as control, shift and "[". The
  // returned view points into `k` or the symbol table, so `k` must outlive the result.
  if (key.size() == 1) {
    const size_t at = shifted_symbols.find(key[0]);
    if (at != std::string_view::npos) {
      key = base_symbols.substr(at, 1);
      m.shift = true;
    }
  }
  return {m, key};
}

} // namespace

std::optional<Modifiers> modifier_named(std::string_view word) {
  const std::string name = ascii_lower(word);
  Modifiers m;
  if (name == "ctrl" || name == "control" || name == "secondary")
    m.control = true;
  else if (name == "alt" || name == "option" || name == "opt")
    m.alt = true;
  else if (name == "shift")
    m.shift = true;
  else if (name == "cmd" || name == "command" || name == "super" || name == "win" ||
           name == "platform")
    m.platform = true;
  else if (name == "fn")
    m.function = true;
  else
    return std::nullopt;
  return m;
}

std::expected<Keystroke, Error> Keystroke::parse(std::string_view text) {
  if (text.empty())
    return std::unexpected(invalid(text, "no key"));
  if (text.find_first_of(" \t\r\n") != std::string_view::npos)
    return std::unexpected(invalid(text, "a keystroke holds no blanks"));
  Keystroke out;
  std::string_view modifiers = text;
  std::string_view key_part;
  // A trailing "-" right after a separator (or alone) is the minus key itself: "ctrl--".
  if (text == "-") {
    modifiers = {};
    key_part = "-";
  } else if (text.size() >= 2 && text.ends_with("--")) {
    // "ctrl--" leaves "ctrl" as the modifiers. Split at its last dash instead, it would give the
    // modifiers "ctrl-" and an empty key.
    modifiers = text.substr(0, text.size() - 2);
    key_part = "-";
  } else {
    const size_t dash = text.rfind('-');
    if (dash == std::string_view::npos) {
      modifiers = {};
      key_part = text;
    } else {
      modifiers = text.substr(0, dash);
      key_part = text.substr(dash + 1);
    }
  }
  // Tells a key on its own from an empty modifier: "a" skips the loop, while "-a" enters it with
  // an empty part and is rejected.
  const bool has_modifiers = key_part.size() < text.size();
  while (has_modifiers) {
    const size_t dash = modifiers.find('-');
    // When no dash is left, substr with npos takes the whole remainder, so the last modifier is
    // applied before the loop ends.
    const std::string_view part = modifiers.substr(0, dash);
    if (!set_modifier(out.modifiers, part))
      return std::unexpected(invalid(text, part.empty()
                                               ? std::string("empty modifier")
                                               : "unknown modifier '" + std::string(part) + "'"));
    if (dash == std::string_view::npos)
      break;
    modifiers = modifiers.substr(dash + 1);
  }
  // Reached by "ctrl-", but only once its modifiers have passed, so "foo-" reports the unknown
  // modifier first.
  if (key_part.empty())
    return std::unexpected(invalid(text, "no key"));
  auto key = normalize_key(key_part);
  if (!key)
    return std::unexpected(invalid(text, "unknown key '" + std::string(key_part) + "'"));
  out.key = std::move(*key);
  return out;
}

std::string Keystroke::unparse(std::string_view platform_name) const {
  std::string out;
  if (modifiers.control)
    out += "ctrl-";
  if (modifiers.alt)
    out += "alt-";
  if (modifiers.shift)
    out += "shift-";
  if (modifiers.platform) {
    out += platform_name;
    out += '-';
  }
  if (modifiers.function)
    out += "fn-";
  // The key goes last and unescaped: Ctrl with the minus key gives "ctrl--", which parse reads
  // back through its "--" case.
  out += key;
  return out;
}

std::vector<std::string> Keystroke::key_caps() const {
  std::vector<std::string> caps;
  if (modifiers.control)
    caps.emplace_back("Ctrl");
  if (modifiers.alt)
    caps.emplace_back("Alt");
  if (modifiers.shift)
    caps.emplace_back("Shift");
  if (modifiers.platform)
    caps.emplace_back("Super");
  if (modifiers.function)
    caps.emplace_back("Fn");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> special{{
      {"escape", "Esc"},
      {"up", "↑"},
      {"down", "↓"},
      {"left", "←"},
      {"right", "→"},
      {"pageup", "Page Up"},
      {"pagedown", "Page Down"},
      {"control", "Ctrl"},
  }};
  for (const auto &[name, cap] : special)
    if (key == name) {
      caps.emplace_back(cap);
      return caps;
    }
  std::string cap = key;
  // Only an ASCII letter is raised, which turns "enter" into "Enter" and "f5" into "F5"; "[" or a
  // multi-byte character stays as it is.
  if (!cap.empty() && cap[0] >= 'a' && cap[0] <= 'z')
    cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
  caps.push_back(std::move(cap));
  return caps;
}

// Lock keys do not count, so unlike Shift, a "capslock" press is looked up by
// KeystrokeMatcher::push and can end a pending chord.
bool Keystroke::is_modifier_key() const {
  return std::find(modifier_keys.begin(), modifier_keys.end(), key) != modifier_keys.end();
}

bool Keystroke::matches(const Keystroke &event) const {
  return comparable(*this) == comparable(event);
}

std::expected<std::vector<Keystroke>, Error> parse_keystrokes(std::string_view text) {
  std::vector<Keystroke> out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", i);
    if (start == std::string_view::npos)
      break;
    size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    // One bad word fails the whole chord, and the message quotes that word alone.
    auto k = SELVOR_TRY(Keystroke::parse(text.substr(start, end - start)));
    out.push_back(std::move(k));
    i = end;
  }
  // Empty or all-blank text ends up here, so a successful result holds at least one keystroke.
  if (out.empty())
    return std::unexpected(invalid(text, "no key"));
  return out;
}

std::string unparse_keystrokes(const std::vector<Keystroke> &keystrokes) {
  std::string out;
  for (const Keystroke &k : keystrokes) {
    if (!out.empty())
      out += ' ';
    out += k.unparse();
  }
  return out;
}

} // namespace gui
