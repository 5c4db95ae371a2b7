#include "keymap/key_shortcut.h"

#include "gui/keymap/keystroke.h"

#include <gtest/gtest.h>

namespace {

using selvor::KeyShortcut;

KeyShortcut shortcut(std::string key, bool ctrl = false, bool alt = false, bool shift = false,
                     bool platform = false) {
  return KeyShortcut{std::move(key), ctrl, alt, shift, platform};
}

gui::Keystroke event(std::string key, bool ctrl = false, bool alt = false, bool shift = false,
                     bool platform = false) {
  gui::Keystroke k;
  k.key = std::move(key);
  k.modifiers.control = ctrl;
  k.modifiers.alt = alt;
  k.modifiers.shift = shift;
  k.modifiers.platform = platform;
  return k;
}

void expect_same(const KeyShortcut &got, const KeyShortcut &want, const std::string &what) {
  EXPECT_EQ(got.key, want.key) << what;
  EXPECT_EQ(got.ctrl, want.ctrl) << what;
  EXPECT_EQ(got.alt, want.alt) << what;
  EXPECT_EQ(got.shift, want.shift) << what;
  EXPECT_EQ(got.platform, want.platform) << what;
}

TEST(KeyShortcut, ParsesWritesAndShowsAsKeyCaps) {
  struct Case {
    const char *text;
    bool mac;
    KeyShortcut parsed;
    const char *written;
    const char *label;
  };
  const Case cases[] = {
      {"  ctrl-S  ", false, shortcut("s", true), "ctrl-s", "Ctrl+S"},
      {"Ctrl+Shift+W", false, shortcut("w", true, false, true), "ctrl-shift-w", "Ctrl+Shift+W"},
      {"Win+K", false, shortcut("k", false, false, false, true), "cmd-k", "Win+K"},
      {"cmd-k", false, shortcut("k", false, false, false, true), "cmd-k", "Win+K"},
      {"secondary-s", false, shortcut("s", true), "ctrl-s", "Ctrl+S"},
      {"secondary-s", true, shortcut("s", false, false, false, true), "cmd-s", "Win+S"},
      {"fn-f5", false, shortcut("f5"), "f5", "F5"},
      {"ctrl-", false, shortcut("-", true), "ctrl--", "Ctrl+-"},
      {"ctrl--", false, shortcut("-", true), "ctrl--", "Ctrl+-"},
      {"ctrl+", false, shortcut("+", true), "ctrl-+", "Ctrl++"},
      {"ctrl++", false, shortcut("+", true), "ctrl-+", "Ctrl++"},
      {"-", false, shortcut("-"), "-", "-"},
      {"ctrl-{", false, shortcut("[", true, false, true), "ctrl-shift-[", "Ctrl+Shift+["},
      {"ctrl-shift-[", false, shortcut("[", true, false, true), "ctrl-shift-[", "Ctrl+Shift+["},
      {"ctrl-}", false, shortcut("]", true, false, true), "ctrl-shift-]", "Ctrl+Shift+]"},
      {"ctrl-escape", false, shortcut("escape", true), "ctrl-escape", "Ctrl+Esc"},
      {"ctrl-return", false, shortcut("enter", true), "ctrl-enter", "Ctrl+Enter"},
      {"ctrl-backslash", false, shortcut("\\", true), "ctrl-\\", "Ctrl+\\"},
      {"a-ctrl", false, shortcut("a", true), "ctrl-a", "Ctrl+A"},
      {"alt-up", false, shortcut("up", false, true), "alt-up", "Alt+↑"},
      {"ctrl-alt-[", false, shortcut("[", true, true), "ctrl-alt-[", "Ctrl+Alt+["},
      {"ctrl-,", false, shortcut(",", true), "ctrl-,", "Ctrl+,"},
      {"shift-pageup", false, shortcut("pageup", false, false, true), "shift-pageup",
       "Shift+Pageup"},
      {"ctrl-ctrl-b", false, shortcut("b", true), "ctrl-b", "Ctrl+B"},
  };
  for (const Case &c : cases) {
    auto parsed = selvor::parse_keystroke(c.text, c.mac);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    expect_same(*parsed, c.parsed, c.text);
    EXPECT_EQ(selvor::keystroke_to_text(*parsed), c.written) << c.text;
    EXPECT_EQ(selvor::keystroke_label(*parsed), c.label) << c.text;
    auto again = selvor::parse_keystroke(selvor::keystroke_to_text(*parsed), c.mac);
    ASSERT_TRUE(again) << c.text;
    expect_same(*again, *parsed, std::string("written form of ") + c.text);
  }
}

// An empty part is the empty key, modifiers around it as ever.
TEST(KeyShortcut, AnEmptyPartIsTheEmptyKey) {
  for (const char *text : {"+ctrl", "ctrl++shift"}) {
    auto parsed = selvor::parse_keystroke(text, false);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(parsed->key, "") << text;
    EXPECT_TRUE(parsed->ctrl) << text;
  }
  auto both = selvor::parse_keystroke("ctrl++shift", false);
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->shift);
}

TEST(KeyShortcut, InvalidTextsGiveTheirMessage) {
  struct Case {
    const char *text;
    const char *message;
  };
  const Case cases[] = {
      {"A-B", "Unexpected token 'B' in keystroke 'A-B'"},
      {"shift", "Missing base key in keystroke 'shift'"},
      {"ctrl+alt", "Missing base key in keystroke 'ctrl+alt'"},
      {"   ", "Empty keystroke"},
      {"ctrl+bogus", "Invalid keystroke 'ctrl-bogus': unknown key 'bogus'"},
      {"", "Empty keystroke"},
  };
  for (const Case &c : cases) {
    auto parsed = selvor::parse_keystroke(c.text, false);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(KeyShortcut, FromEvents) {
  EXPECT_FALSE(selvor::keystroke_from_event(event("shift", false, false, true)));
  EXPECT_FALSE(selvor::keystroke_from_event(event("Control", true)));
  EXPECT_FALSE(selvor::keystroke_from_event(event("capslock")));
  struct Case {
    gui::Keystroke event;
    KeyShortcut expected;
  };
  const Case cases[] = {
      {event("Return", true), shortcut("enter", true)},
      {event("{", true, false, true), shortcut("[", true, false, true)},
      {event("escape"), shortcut("escape")},
      {event("backslash", true), shortcut("\\", true)},
      {event("K", false, true, false, true), shortcut("k", false, true, false, true)},
  };
  for (const Case &c : cases) {
    auto got = selvor::keystroke_from_event(c.event);
    ASSERT_TRUE(got) << c.event.key;
    expect_same(*got, c.expected, c.event.key);
  }
}

TEST(KeyShortcut, MatchesEvents) {
  struct Case {
    KeyShortcut shortcut;
    gui::Keystroke event;
    bool matches;
  };
  const Case cases[] = {
      {shortcut("up", true), event("ArrowUp", true), true},
      {shortcut("up", true), event("up", true, false, true), false},
      {shortcut("[", false, false, true), event("{"), true},
      {shortcut("[", false, false, true), event("[", false, false, true), true},
      {shortcut("[", false, false, true), event("["), false},
      {shortcut("esc"), event("escape"), true},
      {shortcut("escape"), event("Esc"), true},
      {shortcut("enter", true), event("return", true), true},
      {shortcut("space", true), event(" ", true), true},
      {shortcut("\\", true), event("backslash", true), true},
      {shortcut("tab"), event("Tab"), true},
      {shortcut("delete"), event("del"), false},
      {shortcut("w", true), event("W", true), true},
      {shortcut("w", true), event("w", true, true), false},
      {shortcut("w", true), event("w"), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(selvor::keystroke_matches_event(c.shortcut, c.event), c.matches)
        << selvor::keystroke_to_text(c.shortcut) << " vs " << c.event.key;
}

// A key read from a file ("esc") and the same key from an event ("escape") are one shortcut.
TEST(KeyShortcut, EqualityComparesWhatTheKeyNames) {
  EXPECT_EQ(*selvor::parse_keystroke("ctrl-escape", false),
            *selvor::keystroke_from_event(event("escape", true)));
  EXPECT_EQ(shortcut("up"), shortcut("arrowup"));
  EXPECT_EQ(shortcut("W", true), shortcut("w", true));
  EXPECT_NE(shortcut("w", true), shortcut("w", true, false, true));
  EXPECT_NE(shortcut("f5"), shortcut("f6"));
}

} // namespace
