/*
 * Parses keystroke texts into a key plus modifiers, prints them back and compares them with key
 * events. Several spellings lead to one stored form, so the tests check the canonical text, the
 * caps shown to users and a second parse of the printed text. Matching is tested with events built
 * by hand, because a keyboard may report a shifted symbol together with the shift modifier. Chords
 * are blank-separated sequences of the same keystrokes.
 */
#include "gui/keymap/keystroke.h"

#include <gtest/gtest.h>

namespace {

using gui::Keystroke;

TEST(Keystroke, ParsesAndPrintsBack) {
  struct Case {
    const char *text;
    const char *printed;
    const char *caps; // joined by "+"
  };
  // A final dash is the key itself, so "ctrl--" is ctrl with "-". Modifiers print in a fixed order
  // whatever the input order: "shift-ctrl-W" becomes "ctrl-shift-w", with the letter in lower
  // case.
  const Case cases[] = {
      {"ctrl-s", "ctrl-s", "Ctrl+S"},
      {"ctrl-shift-w", "ctrl-shift-w", "Ctrl+Shift+W"},
      {"shift-ctrl-W", "ctrl-shift-w", "Ctrl+Shift+W"},
      {"alt-up", "alt-up", "Alt+↑"},
      {"ctrl-escape", "ctrl-escape", "Ctrl+Esc"},
      {"esc", "escape", "Esc"},
      {"return", "enter", "Enter"},
      {"ctrl--", "ctrl--", "Ctrl+-"},
      {"-", "-", "-"},
      {"ctrl-\\", "ctrl-\\", "Ctrl+\\"},
      {"ctrl-backslash", "ctrl-\\", "Ctrl+\\"},
      {"ctrl-,", "ctrl-,", "Ctrl+,"},
      {"ctrl-{", "ctrl-{", "Ctrl+{"},
      {"cmd-k", "super-k", "Super+K"},
      {"secondary-s", "ctrl-s", "Ctrl+S"},
      {"fn-f5", "fn-f5", "Fn+F5"},
      {"f12", "f12", "F12"},
      {"ctrl-alt-space", "ctrl-alt-space", "Ctrl+Alt+Space"},
      {"pagedown", "pagedown", "Page Down"},
      {"shift", "shift", "Shift"},
      {"copy", "copy", "Copy"},
  };
  for (const Case &c : cases) {
    auto k = Keystroke::parse(c.text);
    ASSERT_TRUE(k) << c.text << ": " << k.error();
    EXPECT_EQ(k->unparse(), c.printed) << c.text;
    std::string caps;
    for (const auto &cap : k->key_caps())
      caps += (caps.empty() ? "" : "+") + cap;
    EXPECT_EQ(caps, c.caps) << c.text;
    // The printed text may differ from the input, as "esc" prints "escape", so the round trip
    // compares key and modifiers.
    auto again = Keystroke::parse(k->unparse());
    ASSERT_TRUE(again) << c.text;
    EXPECT_EQ(again->key, k->key) << c.text;
    EXPECT_EQ(again->modifiers, k->modifiers) << c.text;
  }
}

TEST(Keystroke, PlatformKeyMayBeWrittenAsCmd) {
  auto k = Keystroke::parse("Command-shift-k");
  ASSERT_TRUE(k) << k.error();
  // The argument replaces the printed name of the platform modifier, which comes after shift.
  // Parsing accepts both names, so the result is still readable.
  EXPECT_EQ(k->unparse("cmd"), "shift-cmd-k");
  EXPECT_EQ(Keystroke::parse(k->unparse("cmd"))->modifiers, k->modifiers);
}

TEST(Keystroke, InvalidTextsGiveTheirReason) {
  struct Case {
    const char *text;
    const char *message;
  };
  // What follows the last separating dash is the key and what precedes it must be modifiers. Hence
  // "a-b" complains about 'a', and "ctrl--a" has an empty modifier between its dashes.
  const Case cases[] = {
      {"", "Invalid keystroke '': no key"},
      {"ctrl-", "Invalid keystroke 'ctrl-': no key"},
      {"hyper-a", "Invalid keystroke 'hyper-a': unknown modifier 'hyper'"},
      {"ctrl--a", "Invalid keystroke 'ctrl--a': empty modifier"},
      {"ctrl-foo", "Invalid keystroke 'ctrl-foo': unknown key 'foo'"},
      {"a-b", "Invalid keystroke 'a-b': unknown modifier 'a'"},
      {"f0", "Invalid keystroke 'f0': unknown key 'f0'"},
      {"ctrl s", "Invalid keystroke 'ctrl s': a keystroke holds no blanks"},
  };
  for (const Case &c : cases) {
    auto k = Keystroke::parse(c.text);
    ASSERT_FALSE(k) << c.text;
    EXPECT_EQ(k.error(), c.message);
  }
}

TEST(Keystroke, MatchesEventsByNormalisedKey) {
  auto event = [](const char *key, bool ctrl, bool shift) {
    Keystroke k;
    k.key = key;
    k.modifiers.control = ctrl;
    k.modifiers.shift = shift;
    return k;
  };
  struct Case {
    const char *binding;
    Keystroke event;
    bool matches;
  };
  // Shift is already spent in producing "{", so "ctrl-{" matches an event that also reports shift.
  // "ctrl-shift-[" accepts that event as either symbol, while "ctrl-[" refuses it because shift
  // was not asked for. A letter gets no such leeway: ctrl-s does not match with shift held. An
  // event without fn still matches "fn-f5".
  const Case cases[] = {
      {"ctrl-s", event("s", true, false), true},
      {"ctrl-s", event("s", true, true), false},
      {"ctrl-s", event("s", false, false), false},
      {"ctrl-{", event("{", true, true), true},
      {"ctrl-shift-[", event("{", true, true), true},
      {"ctrl-shift-[", event("[", true, true), true},
      {"ctrl-[", event("{", true, true), false},
      {"esc", event("escape", false, false), true},
      {"fn-f5", event("f5", false, false), true},
  };
  for (const Case &c : cases) {
    auto k = Keystroke::parse(c.binding);
    ASSERT_TRUE(k) << c.binding;
    EXPECT_EQ(k->matches(c.event), c.matches) << c.binding << " vs " << c.event.unparse();
  }
}

TEST(Keystroke, ChordsSplitAtBlanks) {
  auto chord = gui::parse_keystrokes("  ctrl-k   ctrl-s ");
  ASSERT_TRUE(chord);
  ASSERT_EQ(chord->size(), 2u);
  EXPECT_EQ(gui::unparse_keystrokes(*chord), "ctrl-k ctrl-s");
  // A text of blanks alone is an error quoting the whole input, not an empty chord. A bad
  // keystroke within a chord is quoted by itself.
  EXPECT_EQ(gui::parse_keystrokes("   ").error(), "Invalid keystroke '   ': no key");
  EXPECT_EQ(gui::parse_keystrokes("ctrl-k bogus").error(),
            "Invalid keystroke 'bogus': unknown key 'bogus'");
}

TEST(Keystroke, LoneModifiersAreModifierKeys) {
  for (const char *text : {"shift", "control", "ctrl", "alt", "super"})
    EXPECT_TRUE(Keystroke::parse(text)->is_modifier_key()) << text;
  EXPECT_FALSE(Keystroke::parse("ctrl-a")->is_modifier_key());
}

} // namespace
