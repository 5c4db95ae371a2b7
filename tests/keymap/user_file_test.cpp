/*
 * Checks both directions between the text of a user's keymap and the overrides map. Reading picks
 * out the bindings that can stand for an override; syncing takes the old text and the overrides
 * and returns the complete new text, which is compared byte for byte. Both work on strings, so no
 * file on disk is involved. Syncing must also be stable: its own output, given back with the same
 * overrides, comes out unchanged.
 */
#include "keymap/user_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace selvor;

KeyShortcut user_file_shortcut(const char *text) { return *parse_keystroke(text, false); }

TEST(UserKeymapFile, OverridesComeFromWorkspaceLevelSingleKeystrokes) {
  // The text has a comment and trailing commas, which the reader must accept. Of its nine bindings
  // three remain: the TextInput section, the two-step chord, the keystroke that does not parse,
  // the unknown action and the null are passed over, and the ctrl-k of the first section gives way
  // to a later one.
  auto overrides = read_shortcut_overrides(R"(
// mine
[
  {"bindings": {"ctrl-k": "sendRequest",}},
  {"context": " Workspace ", "bindings": {"ctrl-w": "request::Send", "ctrl-e": "selvor::Save"}},
  {"context": "TextInput", "bindings": {"ctrl-s": "selvor::Save"}},
  {"context": "Workspace", "bindings": {
    "ctrl-g ctrl-g": "selvor::CloseTab",
    "bogus-x": "selvor::CloseTab",
    "ctrl-1": ["selvor::CloseAllTabs", {"x": 1}],
    "ctrl-2": "selvor::Nothing",
    "ctrl-3": null,
  }},
])");
  ASSERT_TRUE(overrides) << overrides.error();
  // The exact size proves that nothing else got in, such as the chord for CloseTab.
  ASSERT_EQ(overrides->size(), 3u);
  // The later section wins for action 17. Its context is written with spaces around it and its
  // action by an alternative name, and both are still recognised.
  EXPECT_EQ(overrides->at(17), user_file_shortcut("ctrl-w"));
  EXPECT_EQ(overrides->at(2), user_file_shortcut("ctrl-e"));
  // A binding written as an array of name and arguments counts by its name.
  EXPECT_EQ(overrides->at(1), user_file_shortcut("ctrl-1"));
  EXPECT_TRUE(
      read_shortcut_overrides("{").error().message.starts_with("Failed to parse keymap JSON: "));
}

// Builds the expected text of a whole file: header, body and one final newline. The header is
// expected even where the old text had none, and it then goes above the user's first comment.
std::string file(std::string body) { return user_keymap_header() + std::move(body) + "\n"; }

TEST(UserKeymapFile, RewriteWritesOverridesBesideTheUsersOwnBindings) {
  ShortcutOverrides send_ctrl_k;
  // Writes to the map directly, so neither the conflict check nor the dropping of defaults takes
  // part.
  send_ctrl_k.overrides[17] = user_file_shortcut("ctrl-k");
  ShortcutOverrides postman_send_ctrl_k = send_ctrl_k;
  // Differs from the first value in the preset alone, so the keystroke to unbind becomes
  // ctrl-enter in place of f5.
  postman_send_ctrl_k.preset = KeymapPreset::Postman;
  const ShortcutOverrides none;
  ShortcutOverrides close_ctrl_w;
  close_ctrl_w.overrides[17] = user_file_shortcut("ctrl-w");

  struct Case {
    const char *what;
    // No value means there is no file, which is a different case from a file with blank text.
    std::optional<std::string> old_text;
    // Refers to the values declared above, which outlive the table.
    const ShortcutOverrides &overrides;
    std::string expected;
  };
  // An override takes two entries: the default keystroke is unbound, and the new one is bound;
  // without the first, both would trigger the action. In the last row the new entries join the
  // user's section that has no context. The ctrl-b binding of an application action without an
  // override goes, and so does the 42, which is not a section.
  const Case cases[] = {
      {"no file", std::nullopt, send_ctrl_k,
       file("[\n  {\n    \"context\": \"Workspace\",\n    \"bindings\": {\n"
            "      \"f5\": [\n        \"gui::Unbind\",\n        \"selvor::SendRequest\"\n      ],\n"
            "      \"ctrl-k\": \"selvor::SendRequest\"\n    }\n  }\n]")},
      {"postman unbinds its own keystroke", std::nullopt, postman_send_ctrl_k,
       file("[\n  {\n    \"context\": \"Workspace\",\n    \"bindings\": {\n"
            "      \"ctrl-enter\": [\n        \"gui::Unbind\",\n        \"selvor::SendRequest\"\n"
            "      ],\n      \"ctrl-k\": \"selvor::SendRequest\"\n    }\n  }\n]")},
      {"override back to its default drops the section",
       file("[\n  {\n    \"context\": \"Workspace\",\n    \"bindings\": {\n"
            "      \"f5\": [\"gui::Unbind\", \"selvor::SendRequest\"],\n"
            "      \"ctrl-k\": \"selvor::SendRequest\"\n    }\n  }\n]"),
       none, file("[]")},
      {"blank text", std::string(" \n\t"), none, file("[]")},
      {"hand-written alternative name becomes the full name",
       std::string(R"([{"context": "Workspace", "bindings": {"ctrl-w": "request::Send"}}])"),
       close_ctrl_w,
       file("[\n  {\n    \"context\": \"Workspace\",\n    \"bindings\": {\n"
            "      \"f5\": [\n        \"gui::Unbind\",\n        \"selvor::SendRequest\"\n      ],\n"
            "      \"ctrl-w\": \"selvor::SendRequest\"\n    }\n  }\n]")},
      {"other sections, other actions, chords and comments stay",
       std::string("// my keys\n"
                   "[\n"
                   "  // editing\n"
                   "  {\"context\": \"TextInput\", \"bindings\": {\"ctrl-s\": \"selvor::Save\"}},\n"
                   "  {\"bindings\": {\n"
                   "    \"ctrl-g ctrl-s\": \"selvor::SendRequest\", // chord\n"
                   "    \"ctrl-x\": \"text_input::Cut\",\n"
                   "    \"ctrl-q\": null,\n"
                   "    \"ctrl-b\": \"collapseSidebar\",\n"
                   "  }},\n"
                   "  42,\n"
                   "]\n"),
       send_ctrl_k,
       file("// my keys\n"
            "[\n"
            "  // editing\n"
            "  {\n    \"context\": \"TextInput\",\n    \"bindings\": {\n"
            "      \"ctrl-s\": \"selvor::Save\"\n    }\n  },\n"
            "  {\n    \"bindings\": {\n"
            "      \"ctrl-g ctrl-s\": \"selvor::SendRequest\", // chord\n"
            "      \"ctrl-x\": \"text_input::Cut\",\n"
            "      \"ctrl-q\": null,\n"
            "      \"f5\": [\n        \"gui::Unbind\",\n        \"selvor::SendRequest\"\n      ],\n"
            "      \"ctrl-k\": \"selvor::SendRequest\"\n    }\n  }\n]")},
  };
  for (const Case &c : cases) {
    auto text = sync_user_keymap_text(c.old_text, c.overrides);
    // Stops the test on failure, since the value is read in the next lines.
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    EXPECT_EQ(*text, c.expected) << c.what;
    // Writing again changes nothing.
    EXPECT_EQ(sync_user_keymap_text(*text, c.overrides), *text) << c.what;
  }
}

TEST(UserKeymapFile, RewriteRefusesWhatItCannotRead) {
  struct Case {
    const char *text;
    const char *error;
  };
  // Text with only comments is an error, whereas the blank text in the test above gives an empty
  // array. In "[{]" the reported column 3 is the closing bracket, found where a key should start.
  const Case cases[] = {
      {"// only comments\n",
       "Failed to parse keymap JSON: EOF while parsing a value at line 2 column 0"},
      {"[{]", "Failed to parse keymap JSON: key must be a string at line 1 column 3"},
      {"{\"bindings\": {}}", "keymap.json must be an array of sections"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(sync_user_keymap_text(c.text, ShortcutOverrides{}).error(), c.error) << c.text;
}

} // namespace
