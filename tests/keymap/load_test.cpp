#include "keymap/keymap_file.h"
#include "keymap/load.h"

#include "gui/keymap/keymap.h"
#include "keymap/shortcut_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor;

TEST(EmbeddedKeymaps, DocumentsHoldTheirSectionsAndBindings) {
  struct Case {
    const char *path;
    size_t sections;
    size_t bindings;
  };
  const Case cases[] = {
      {"keymaps/default-windows.json", 6, 101}, {"keymaps/default-linux.json", 6, 106},
      {"keymaps/default-macos.json", 6, 109},   {"keymaps/linux/postman.json", 1, 18},
      {"keymaps/linux/bruno.json", 1, 17},      {"keymaps/linux/yaak.json", 1, 6},
      {"keymaps/macos/postman.json", 1, 31},    {"keymaps/macos/bruno.json", 1, 31},
      {"keymaps/macos/yaak.json", 1, 31},
  };
  for (const Case &c : cases) {
    auto text = embedded_keymap_text(c.path);
    ASSERT_TRUE(text) << c.path;
    EXPECT_NE(text->find("\r\n  {\r\n"), std::string_view::npos) << c.path;
    auto sections = parse_keymap_sections(*text);
    ASSERT_TRUE(sections) << sections.error();
    EXPECT_EQ(sections->size(), c.sections) << c.path;
    size_t count = 0;
    for (const auto &s : *sections)
      count += s.bindings.size();
    EXPECT_EQ(count, c.bindings) << c.path;
    auto loaded = load_keymap_bindings(*text, default_binding_source);
    EXPECT_TRUE(loaded.errors.empty()) << c.path << ": " << loaded.errors.front();
    EXPECT_EQ(loaded.bindings.size(), c.bindings) << c.path;
  }
  EXPECT_FALSE(embedded_keymap_text("keymaps/linux/default.json"));
  EXPECT_FALSE(embedded_keymap_text("icons/send.svg"));
}

// A section's members are optional, and null stands for an absent one; any other kind of
// value than the member's own refuses the document.
TEST(KeymapSections, NullMembersReadAsAbsentAndOtherKindsAreRefused) {
  struct Case {
    const char *text;
    const char *result;
  };
  const Case cases[] = {
      {R"([{"context":null,"use_key_equivalents":null,"bindings":null}])", "ok"},
      {R"([{"use_key_equivalents":"true"}])", "Failed to parse keymap JSON: invalid type: a "
                                              "string, expected a boolean at line 1 column 3"},
      {R"([{"bindings":{"a":"x::A","a":"x::B","b":"x::C",}, // one trailing comma
}])",
       "ok"},
      {R"([{"context":1}])", "Failed to parse keymap JSON: invalid type: a number, expected a "
                             "string at line 1 column 3"},
  };
  for (const Case &c : cases) {
    auto sections = parse_keymap_sections(c.text);
    EXPECT_EQ(sections ? std::string("ok") : sections.error().message, c.result) << c.text;
  }
  auto sections = parse_keymap_sections(cases[0].text);
  ASSERT_TRUE(sections);
  EXPECT_FALSE((*sections)[0].context);
  EXPECT_FALSE((*sections)[0].use_key_equivalents);
  EXPECT_TRUE((*sections)[0].bindings.empty());
  // A keystroke given twice keeps its first place and its last action.
  auto twice = parse_keymap_sections(cases[2].text);
  ASSERT_TRUE(twice);
  ASSERT_EQ((*twice)[0].bindings.size(), 2u);
  EXPECT_EQ((*twice)[0].bindings[0].first, "a");
  EXPECT_EQ((*twice)[0].bindings[0].second.text(), "x::B");
}

TEST(LoadKeymap, BadEntriesBecomeErrorLinesAndTheRestLoads) {
  const std::string text = R"([
    {"context": "Workspace", "bindings": {
      "ctrl-k": "SendRequest",
      "ctrl-1": 5,
      "ctrl-2": [],
      "ctrl-3": [7],
      "ctrl-4": ["selvor::Save", 1, 2],
      "ctrl-5": "request::Send",
      "bogus-key": "selvor::Save",
      "ctrl-6": ["selvor::SendRequest"],
      "ctrl-7": ["sendRequest", {"ignored": true}],
      "ctrl-8": "closeBruno",
      "ctrl-9": null,
    }},
    {"context": "TextInput &&", "bindings": {"ctrl-s": "selvor::Save"}},
    {"context": "   ", "bindings": {"f1": "selvor::Save"}},
  ])";
  auto loaded = load_keymap_bindings(text, user_binding_source);
  const std::vector<std::string> errors = {
      "ctrl-k: unknown action SendRequest",
      "ctrl-1: expected an action name, [name, arguments], or null",
      R"(ctrl-2: expected ["namespace::Action", arguments])",
      R"(ctrl-3: expected ["namespace::Action", arguments])",
      R"(ctrl-4: expected ["namespace::Action", arguments])",
      "ctrl-5: Unknown action 'request::Send'",
      "bogus-key: Invalid keystroke 'bogus-key': unknown modifier 'bogus'",
      "Invalid context TextInput &&: unexpected end of text after offset 12",
  };
  EXPECT_EQ(loaded.errors, errors);
  std::vector<std::string> got;
  for (const auto &b : loaded.bindings)
    got.push_back(gui::unparse_keystrokes(b.keystrokes()) + " " + std::string(b.action().name()) +
                  (b.predicate() ? " in " + b.predicate()->to_string() : ""));
  EXPECT_EQ(got,
            (std::vector<std::string>{"ctrl-6 selvor::SendRequest in Workspace",
                                      "ctrl-7 selvor::SendRequest in Workspace",
                                      "ctrl-8 selvor::CloseApp in Workspace",
                                      "ctrl-9 gui::NoAction in Workspace", "f1 selvor::Save"}));
  for (const auto &b : loaded.bindings)
    EXPECT_EQ(b.source(), user_binding_source);
}

TEST(LoadKeymap, BrokenUserFileLeavesDefaultsAndPreset) {
  auto built = build_key_bindings(KeymapPlatform::linux, KeymapPreset::Selvor, "[{]");
  ASSERT_EQ(built.errors.size(), 1u);
  EXPECT_TRUE(built.errors[0].starts_with("keymap.json: Failed to parse keymap JSON: "))
      << built.errors[0];
  EXPECT_EQ(built.bindings.size(), 106u);
}

// The live keymap for a preset and user text, with the build's error lines.
std::vector<std::string> apply(gui::Keymap &keymap, KeymapPreset preset,
                               std::optional<std::string_view> user = std::nullopt) {
  auto built = build_key_bindings(current_keymap_platform, preset, user);
  keymap.replace(std::move(built.bindings));
  return built.errors;
}

std::vector<gui::KeyContext> workspace_path() {
  return {gui::KeyContext::with_defaults(), [] {
            auto c = gui::KeyContext::with_defaults();
            c.add("Workspace");
            return c;
          }()};
}

// What pressing the keys dispatches in the window's Workspace: the first bound action.
std::string dispatched(const gui::Keymap &keymap, std::string_view keys) {
  gui::KeystrokeMatcher matcher;
  const auto path = workspace_path();
  gui::KeystrokeMatcher::Result result;
  const auto keystrokes = gui::parse_keystrokes(keys);
  for (const gui::Keystroke &k : *keystrokes)
    result = matcher.push(keymap, k, path);
  if (result.actions.empty())
    return result.no_action ? "(no-op)" : "(nothing)";
  return std::string(result.actions.front().name());
}

TEST(BuildKeymap, EveryPresetDispatchesEachApplicationActionFromItsKeystroke) {
  for (auto preset :
       {KeymapPreset::Selvor, KeymapPreset::Bruno, KeymapPreset::Postman, KeymapPreset::Yaak}) {
    gui::Keymap keymap;
    const auto errors = apply(keymap, preset);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const ShortcutTable table = *preset_shortcut_table(preset, false);
    const ShortcutTable defaults = *preset_shortcut_table(KeymapPreset::Selvor, false);
    for (AppActionIndex i = 0; i < app_action_count; ++i) {
      const KeyShortcut &s = table.at(i);
      EXPECT_EQ(dispatched(keymap, keystroke_to_text(s)), app_action_full_name(i))
          << keymap_preset_name(preset) << ": " << keystroke_to_text(s);
      // A default keystroke of an action the preset re-binds no longer triggers it.
      const KeyShortcut &base = defaults.at(i);
      if (!(base == s)) {
        EXPECT_NE(dispatched(keymap, keystroke_to_text(base)), app_action_full_name(i))
            << keymap_preset_name(preset) << ": " << keystroke_to_text(base);
      }
    }
  }
}

TEST(BuildKeymap, PresetKeystrokesInPlaceOfTheDefaults) {
  struct Case {
    KeymapPreset preset;
    const char *keys;
    const char *action;
  };
  const Case cases[] = {
      {KeymapPreset::Postman, "f5", "(nothing)"},
      {KeymapPreset::Postman, "ctrl-enter", "selvor::SendRequest"},
      {KeymapPreset::Postman, "ctrl-w", "selvor::CloseTab"},
      {KeymapPreset::Postman, "ctrl-alt-w", "selvor::CloseAllTabs"},
      {KeymapPreset::Postman, "ctrl-k", "selvor::GlobalSearch"},
      // Quit stays where every program of the desktop has it; Ctrl+Shift+W quits nothing.
      {KeymapPreset::Postman, "ctrl-q", "selvor::CloseApp"},
      {KeymapPreset::Postman, "ctrl-shift-w", "(nothing)"},
      {KeymapPreset::Bruno, "ctrl-{", "selvor::SwitchToPreviousTab"},
      {KeymapPreset::Bruno, "ctrl-shift-[", "selvor::SwitchToPreviousTab"},
      {KeymapPreset::Bruno, "ctrl-alt-[", "(nothing)"},
      {KeymapPreset::Selvor, "ctrl-c", "selvor::CopyItem"},
      {KeymapPreset::Selvor, "escape", "menu::Cancel"},
  };
  for (const Case &c : cases) {
    gui::Keymap keymap;
    apply(keymap, c.preset);
    EXPECT_EQ(dispatched(keymap, c.keys), c.action)
        << keymap_preset_name(c.preset) << " " << c.keys;
  }
}

TEST(BuildKeymap, UserLayerBindsDisablesAndChords) {
  gui::Keymap keymap;
  const auto errors = apply(keymap, KeymapPreset::Selvor, R"([
    {"context": "Workspace", "bindings": {
      "ctrl-w": null,
      "ctrl-g ctrl-s": "selvor::SendRequest",
      "f5": ["gui::Unbind", "selvor::SendRequest"],
    }},
  ])");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(dispatched(keymap, "ctrl-w"), "(no-op)");
  EXPECT_EQ(dispatched(keymap, "f5"), "(nothing)");
  EXPECT_EQ(dispatched(keymap, "ctrl-g ctrl-s"), "selvor::SendRequest");
  EXPECT_EQ(dispatched(keymap, "ctrl-s"), "selvor::Save");
  EXPECT_EQ(live_shortcut_label(0, keymap), "");
  EXPECT_EQ(live_shortcut_label(17, keymap), "Ctrl+G Ctrl+S");
}

TEST(BuildKeymap, LiveLabels) {
  struct Case {
    KeymapPreset preset;
    const char *user;
    AppActionIndex index;
    const char *label;
  };
  const Case cases[] = {
      {KeymapPreset::Selvor, nullptr, 17, "F5"},
      {KeymapPreset::Selvor, nullptr, 5, "Ctrl+1 - Ctrl+8"},
      {KeymapPreset::Selvor, R"([{"bindings": {"ctrl-5": "switchToTabGroup"}}])", 5,
       "Ctrl+1 - Ctrl+8"},
      {KeymapPreset::Selvor, nullptr, 9, "Ctrl+Alt+["},
      {KeymapPreset::Postman, nullptr, 17, "Ctrl+Enter"},
      {KeymapPreset::Bruno, nullptr, 7, "Ctrl+Shift+["},
      {KeymapPreset::Selvor, R"([{"context": "Workspace", "bindings": {"ctrl-s": null}}])", 2, ""},
      // A no-op in another context leaves the binding standing.
      {KeymapPreset::Selvor, R"([{"context": "TextInput", "bindings": {"ctrl-s": null}}])", 2,
       "Ctrl+S"},
      {KeymapPreset::Selvor, R"([{"bindings": {"ctrl-s": null}}])", 2, ""},
      {KeymapPreset::Selvor, R"([{"bindings": {"ctrl-alt-s": "save"}}])", 2, "Ctrl+Alt+S"},
  };
  for (const Case &c : cases) {
    gui::Keymap keymap;
    apply(keymap, c.preset, c.user ? std::optional<std::string_view>(c.user) : std::nullopt);
    EXPECT_EQ(live_shortcut_label(c.index, keymap), c.label) << (c.user ? c.user : "");
  }
}

} // namespace
