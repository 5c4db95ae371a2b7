/*
 * Checks how an action index and a preset resolve to one shortcut, its label and its keystroke
 * list, and how a ShortcutOverrides value changes that result. The preset supplies the default and
 * the overrides map replaces it per index, so a test with an empty map sees the defaults alone.
 * Expected shortcuts are written as keystroke text and parsed, which compares KeyShortcut values
 * and not spellings. Actions appear as bare indexes, so renumbering them breaks rows in several
 * tests at once.
 */
#include "keymap/shortcut_table.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

// The result is dereferenced unchecked, so the text must be a keystroke that parses.
KeyShortcut parsed(const char *text) { return *parse_keystroke(text, false); }

TEST(ShortcutTable, DefaultsAndLabelsPerPreset) {
  struct Case {
    KeymapPreset preset;
    AppActionIndex index;
    const char *key_text;
    // Not always a rendering of key_text: index 5 has the single shortcut ctrl-1, but its label
    // spans the whole range, Ctrl+1 - Ctrl+8.
    const char *label;
  };
  const Case cases[] = {
      {KeymapPreset::Selvor, 17, "f5", "F5"},
      {KeymapPreset::Selvor, 9, "ctrl-alt-[", "Ctrl+Alt+["},
      {KeymapPreset::Selvor, 5, "ctrl-1", "Ctrl+1 - Ctrl+8"},
      {KeymapPreset::Postman, 17, "ctrl-enter", "Ctrl+Enter"},
      {KeymapPreset::Postman, 0, "ctrl-w", "Ctrl+W"},
      {KeymapPreset::Postman, 1, "ctrl-alt-w", "Ctrl+Alt+W"},
      {KeymapPreset::Bruno, 7, "ctrl-shift-[", "Ctrl+Shift+["},
      {KeymapPreset::Yaak, 23, "ctrl-shift-e", "Ctrl+Shift+E"},
  };
  for (const Case &c : cases) {
    // A new value for each row keeps the map empty, so the preset alone decides.
    ShortcutOverrides o;
    o.preset = c.preset;
    EXPECT_EQ(shortcut_for_action(o, c.index), parsed(c.key_text)) << c.key_text;
    EXPECT_EQ(shortcut_label(o, c.index), c.label) << c.key_text;
  }
  // Every action has a default on both platforms and in every preset.
  for (bool mac : {false, true})
    for (auto p :
         {KeymapPreset::Selvor, KeymapPreset::Bruno, KeymapPreset::Postman, KeymapPreset::Yaak})
      EXPECT_EQ(preset_shortcut_table(p, mac)->size(), app_action_count);
  // The last argument selects the macOS bindings: the same action and preset give ctrl-enter
  // without it.
  EXPECT_EQ(preset_default_shortcut(17, KeymapPreset::Postman, true), parsed("cmd-enter"));
}

TEST(ShortcutTable, OverridesEqualToTheDefaultAreNotKept) {
  ShortcutOverrides o;
  set_shortcut_override(o, 17, parsed("ctrl-k"));
  EXPECT_EQ(shortcut_label(o, 17), "Ctrl+K");
  // f5 is already the default of action 17, so setting it has to erase the ctrl-k entry stored
  // above and leave the map empty.
  set_shortcut_override(o, 17, parsed("f5"));
  EXPECT_TRUE(o.overrides.empty());
  // The event's "escape" equals the file's "esc".
  o.preset = KeymapPreset::Selvor;
  KeyShortcut from_event{"escape", true};
  set_shortcut_override(o, 0, parsed("ctrl-w"));
  EXPECT_TRUE(o.overrides.empty());
  // Ctrl+Escape is not the default of action 0, so this one is stored, and its text keeps the
  // event's key name: "ctrl-escape", not "ctrl-esc".
  set_shortcut_override(o, 0, from_event);
  EXPECT_EQ(keystroke_to_text(shortcut_for_action(o, 0)), "ctrl-escape");
}

TEST(ShortcutTable, Validation) {
  ShortcutOverrides o;
  struct Case {
    AppActionIndex index;
    KeyShortcut shortcut;
    const char *message; // null: accepted
  };
  // A row with index 17 and its own default f5 is accepted, as is 5 with ctrl-1: an action does
  // not conflict with itself. A function key such as f8 needs no modifier, while a plain letter
  // does.
  const Case cases[] = {
      {17, KeyShortcut{""}, "Shortcut cannot be empty."},
      {17, parsed("ctrl-w"), "This shortcut is already in use."},
      {17, parsed("f8"), nullptr},
      {17, KeyShortcut{"f+8"}, nullptr},
      {17, parsed("a"), "Add a modifier key (Ctrl, Alt, or Shift)."},
      {17, parsed("alt-f4"), "This shortcut is reserved by the OS."},
      {17, parsed("ctrl-alt-tab"), "This shortcut is reserved by the OS."},
      {17, parsed("f5"), nullptr},
      {2, parsed("ctrl-s"), nullptr},
      // Ctrl and a digit 1 to 8 switch tabs: taking one would silently break that.
      {17, parsed("ctrl-1"), "This shortcut is already in use."},
      {17, parsed("ctrl-8"), "This shortcut is already in use."},
      {17, parsed("ctrl-9"), "This shortcut is already in use."},
      {17, parsed("ctrl-shift-1"), nullptr},
      {5, parsed("ctrl-1"), nullptr},
      {17, KeyShortcut{"escape", true}, "This shortcut is already in use."},
  };
  // Puts action 0 on "esc", so that the last row, which offers "escape" to action 17, collides
  // only if both names count as one key.
  ShortcutOverrides with_escape;
  set_shortcut_override(with_escape, 0, parsed("ctrl-esc"));
  for (const Case &c : cases) {
    // The other rows run without overrides, so their conflicts come from the defaults.
    const auto &overrides = c.shortcut.key == "escape" ? with_escape : o;
    auto message = validate_shortcut(overrides, c.index, c.shortcut);
    if (c.message)
      EXPECT_EQ(message, c.message) << keystroke_to_text(c.shortcut);
    else
      EXPECT_FALSE(message) << keystroke_to_text(c.shortcut) << ": " << *message;
  }
}

// The table reads this platform's default document in place of the Windows one; that holds
// only while the two bind every application action alike.
TEST(ShortcutTable, LinuxAndWindowsDefaultsBindTheAppActionsAlike) {
  // This compares one shortcut per action; the loop after it compares the complete keystroke
  // lists, which can hold more than one entry.
  EXPECT_EQ(preset_shortcut_table(KeymapPreset::Selvor, false),
            asset_shortcut_table("keymaps/default-windows.json", false));
  for (AppActionIndex i = 0; i < app_action_count; ++i)
    EXPECT_EQ(base_keystrokes_for_action(i, KeymapPreset::Selvor, false),
              asset_keystrokes_for_action(i, "keymaps/default-windows.json"))
        << app_action_full_name(i);
}

TEST(ShortcutTable, BaseKeystrokes) {
  EXPECT_EQ(base_keystrokes_for_action(17, KeymapPreset::Selvor, false),
            std::vector<std::string>{"f5"});
  EXPECT_EQ(base_keystrokes_for_action(17, KeymapPreset::Postman, false),
            std::vector<std::string>{"ctrl-enter"});
  EXPECT_EQ(base_keystrokes_for_action(0, KeymapPreset::Postman, false),
            std::vector<std::string>{"ctrl-w"});
  // One action can have several keystrokes, and their order counts here. The single shortcut
  // expected for this action in the preset test is the second entry, ctrl-shift-[.
  EXPECT_EQ(base_keystrokes_for_action(7, KeymapPreset::Bruno, false),
            (std::vector<std::string>{"ctrl-{", "ctrl-shift-["}));
}

TEST(ShortcutTable, KeymapPageSearch) {
  ShortcutOverrides o;
  // Collects all hits of a group by calling the search, which returns one index at a time, on the
  // part of the group not yet searched.
  auto matches = [&](const KeymapActionGroup &g, std::string_view query) {
    std::vector<AppActionIndex> indexes, found;
    // The last index belongs to the group, hence <=.
    for (int i = g.first; i <= g.last; ++i)
      indexes.push_back(static_cast<AppActionIndex>(i));
    std::span<const AppActionIndex> rest(indexes);
    while (!rest.empty()) {
      const AppActionIndex hit = action_matches_query(rest, query, o);
      if (hit == no_app_action)
        break;
      found.push_back(hit);
      // Drops everything up to and including the hit, so each round shortens the span and the loop
      // ends. For "close" in group 0 the hits are 0, 1 and 4, and the span then starts at 1, 2 and
      // 5. This relies on the indexes being in ascending order.
      while (!rest.empty() && rest.front() <= hit)
        rest = rest.subspan(1);
    }
    return found;
  };
  const auto groups = keymap_action_groups();
  EXPECT_EQ(matches(groups[0], "close"), (std::vector<AppActionIndex>{0, 1, 4}));
  EXPECT_EQ(matches(groups[8], "close"), (std::vector<AppActionIndex>{33}));
  EXPECT_EQ(matches(groups[8], "closebruno"), (std::vector<AppActionIndex>{33}));
  EXPECT_EQ(matches(groups[7], "git"), (std::vector<AppActionIndex>{29, 30, 31}));
  EXPECT_EQ(matches(groups[2], "f5"), (std::vector<AppActionIndex>{17}));
  // The query is also compared with the shortcut labels, so the hits follow the bindings of the
  // preset in use and change with them.
  EXPECT_EQ(matches(groups[0], "ctrl+shift"), (std::vector<AppActionIndex>{1, 3, 4, 7}));
  EXPECT_EQ(matches(groups[0], "ctrl+1"), (std::vector<AppActionIndex>{5}));
  EXPECT_EQ(matches(groups[4], "zzz"), std::vector<AppActionIndex>{});
  EXPECT_EQ(matches(groups[5], "").size(), 2u);
}

} // namespace
