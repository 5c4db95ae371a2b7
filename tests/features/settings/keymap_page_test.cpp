/*
 * Follows a shortcut change on the Keymap section from the key press to the app state, the row's
 * text and keymap.json on disk. The fixture starts the app's keymap from a temporary folder, opens
 * the section and redraws after each click, key press or search. A click on a row starts a
 * recording; the next keys are either refused with a message, which leaves the recording open, or
 * bound and written to the file. Resets and a switch of preset take such overrides away again. The
 * last test leaves the app out and draws the page from hand-made rows to check their look.
 */
#include "app/build_selvor_app.h"
#include "app/keymap_runtime.h"
#include "features/settings/keymap_page.h"
#include "features/settings/keymap_page_view.h"
#include "features/settings/settings_sections.h"
#include "shell/app_menu_rows.h"
#include "shell/shell_colors.h"
#include "support/process.h"
#include "tests/components/component_window.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellApp;

// The section's position, passed to select_settings_section. It has to follow any reordering of
// the sections, or the tests here open a different one.
constexpr std::size_t keymap_section = 8;

// The settings page on its Keymap section, keymap.json in a fresh data folder.
struct Keymap : ShellApp {
  support::TempDir dir;
  explicit Keymap(const std::string &keymap_text = {}) {
    // The file must be there before start_app_keymap, which is given its folder. With empty text
    // none is written, and the app starts without a user keymap.
    if (!keymap_text.empty())
      support::write_text_file(dir.path() / "keymap.json", keymap_text);
    start_app_keymap(test.app(), entity, dir.path());
    app().settings.onboarding_done = true;
    // Key presses go to what has the focus, so the window's root takes it before a test calls
    // press().
    app().shell.root_focus.focus(window.window());
    shell::toggle_settings(app().shell);
    shell::select_settings_section(app(), keymap_section);
    redraw();
  }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
  std::string text(const std::string &id) { return window.text_of(id).value_or(""); }
  void click(const std::string &id) {
    ASSERT_TRUE(window.click(id)) << id;
    redraw();
  }
  void press(const std::string &keys) {
    ASSERT_TRUE(window.keystrokes(keys)) << keys;
    redraw();
  }
  // Sets the field's text directly instead of typing it, so no key event can set off a shortcut on
  // the way.
  void search(std::string q) {
    app().shell.field_texts[FieldKind::KeymapSearch] = std::move(q);
    redraw();
  }
  // Read from disk on each call, so it shows what was really written and not what the app holds in
  // memory.
  std::string file() { return support::read_text_file(dir.path() / "keymap.json"); }
  // Asks for each action's row in turn, so the result is in the order of the action table.
  // Expected lists have to be written in that order.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (AppActionIndex i = 0; i < app_action_count; ++i)
      if (has("keybinding-row-" + std::string(app_action_keymap_id(i))))
        out.emplace_back(app_action_keymap_id(i));
    return out;
  }
};

TEST(KeymapPage, SearchKeepsGroupOrderAndShowsTheEmptyState) {
  struct Case {
    const char *query;
    std::vector<std::string> rows;
  };
  // The queries cover a match on the keys as displayed ("ctrl+1"), on a name in another case
  // ("SEND") and inside a word ("stage" also finds gitUnstageEntry).
  const std::vector<Case> cases = {
      {"ctrl+1", {"switchToTabAtPosition"}},
      {"SEND", {"sendRequest"}},
      {"stage", {"gitStageEntry", "gitUnstageEntry"}},
      {"git", {"gitFocusPanel", "gitStageEntry", "gitUnstageEntry"}},
  };
  for (const Case &c : cases) {
    Keymap f;
    f.search(c.query);
    const auto shown = f.shown();
    for (const auto &row : c.rows)
      EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << c.query << " " << row;
    // "git" may match more rows than the three listed, so for that query only their presence is
    // checked.
    if (std::string(c.query) != "git") {
      EXPECT_EQ(shown, c.rows) << c.query;
    }
  }
  Keymap all;
  // Counts the rows with an empty search; it changes whenever an action gains or loses its row.
  EXPECT_EQ(all.shown().size(), 34u);
  EXPECT_FALSE(all.has("settings-keymap-reset"));
  all.search("Nothing Like It");
  EXPECT_TRUE(all.shown().empty());
  // The message repeats the query in lower case, not as it was entered.
  EXPECT_NE(all.text("settings-page").find("No shortcuts matching \"nothing like it\""),
            std::string::npos);
}

TEST(KeymapPage, RecordingRefusesThenBindsAndKeepsTheUsersComment) {
  // The note and the binding to an action outside the app are there to survive the rewrite of the
  // file when a shortcut is recorded.
  Keymap f("// my own note\n[\n  {\"bindings\": {\"ctrl-alt-q\": \"editor::Nothing\"}}\n]\n");
  f.click("keybinding-row-switchToTabAtPosition");
  EXPECT_EQ(f.app().recording_shortcut, no_app_action) << "the tab row is locked";

  f.click("keybinding-row-closeAllTabs");
  // Recording is tracked by action index: 1 is closeAllTabs, the same number as in `reset-row-1`.
  ASSERT_EQ(f.app().recording_shortcut, 1);
  EXPECT_NE(f.text("keybinding-row-closeAllTabs").find("Press keys to bind"), std::string::npos);
  struct Refused {
    const char *keys;
    const char *message;
  };
  const Refused refused[] = {
      {"k", "Add a modifier key (Ctrl, Alt, or Shift)."},
      {"alt-f4", "This shortcut is reserved by the OS."},
      {"ctrl-alt-tab", "This shortcut is reserved by the OS."},
  };
  // A refusal does not end the recording, so the keys can follow one another without a new click,
  // each replacing the message of the last.
  for (const Refused &r : refused) {
    f.press(r.keys);
    EXPECT_EQ(f.app().recording_message, r.message) << r.keys;
    EXPECT_EQ(f.app().recording_shortcut, 1) << r.keys;
    EXPECT_NE(f.text("keybinding-row-closeAllTabs").find(r.message), std::string::npos);
  }
  // Accepted keys end the recording and also clear the message left by the last refusal.
  f.press("ctrl-k");
  EXPECT_EQ(f.app().recording_shortcut, no_app_action);
  EXPECT_TRUE(f.app().recording_message.empty());
  EXPECT_TRUE(f.has("reset-row-1"));
  EXPECT_TRUE(f.has("keymap-reset-all-btn"));
  EXPECT_NE(f.text("keybinding-row-closeAllTabs").find("modified"), std::string::npos);
  EXPECT_NE(f.text("keybinding-row-closeAllTabs").find("Ctrl+K"), std::string::npos)
      << "a \"+\" between the key caps";
  const std::string file = f.file();
  EXPECT_NE(file.find("// my own note"), std::string::npos) << file;
  EXPECT_NE(file.find("ctrl-alt-q"), std::string::npos) << file;
  // The file writes the keys as "ctrl-k", while the row shows them as "Ctrl+K".
  EXPECT_NE(file.find("\"ctrl-k\": \"selvor::CloseAllTabs\""), std::string::npos) << file;
  EXPECT_GT(f.storage->saves(), 0);

  // Another action cannot take it now.
  f.click("keybinding-row-closeTab");
  // The override made a moment ago counts as taken. The refusal leaves closeTab recording, and
  // Escape then cancels instead of being tried as a shortcut.
  f.press("ctrl-k");
  EXPECT_EQ(f.app().recording_message, "This shortcut is already in use.");
  f.press("escape");
  EXPECT_EQ(f.app().recording_shortcut, no_app_action);

  // This was the only override, so its reset removes the row's button, the button for all rows and
  // the entry in the file.
  f.click("reset-row-1");
  EXPECT_FALSE(f.has("reset-row-1"));
  EXPECT_FALSE(f.has("keymap-reset-all-btn"));
  EXPECT_EQ(f.file().find("selvor::CloseAllTabs"), std::string::npos);
}

// A reset and a switch to another preset both drop the overrides; choosing the preset already in
// use does not.
TEST(KeymapPage, PresetsAndResetAll) {
  Keymap f;
  f.click("keybinding-row-saveAllTabs");
  f.press("ctrl-alt-k");
  ASSERT_TRUE(f.has("keymap-reset-all-btn"));
  f.click("keymap-reset-all-btn");
  EXPECT_EQ(f.app().status_message, "Reset all shortcuts to preset defaults");
  EXPECT_FALSE(f.has("keymap-reset-all-btn"));
  // With nothing recorded a reset still stops a recording, reloads, saves and says so.
  f.click("keybinding-row-saveAllTabs");
  f.app().status_message.clear();
  const int saves = f.storage->saves();
  // Called directly because the button is gone once no override is left.
  settings::reset_all_shortcuts(f.app());
  EXPECT_EQ(f.app().status_message, "Reset all shortcuts to preset defaults");
  // Compared with the count taken just before, so the earlier saves do not matter and the reset
  // has to save exactly once.
  EXPECT_EQ(f.storage->saves(), saves + 1);
  EXPECT_EQ(f.app().recording_shortcut, no_app_action);

  // Puts an override back, so that the two preset choices below can be seen to keep it or drop it.
  f.click("keybinding-row-saveAllTabs");
  f.press("ctrl-alt-k");
  f.app().status_message.clear();
  f.click("keymap-preset-selector");
  ASSERT_TRUE(f.has("keymap-preset-option-3"));
  EXPECT_EQ(f.window.find("keymap-preset-option-3")->size.height, 30) << "an option's height";
  f.click("keymap-preset-option-0");
  EXPECT_FALSE(f.has("keymap-preset-option-0")) << "choosing the active preset closes the menu";
  EXPECT_TRUE(f.has("keymap-reset-all-btn")) << "and keeps the overrides";
  EXPECT_TRUE(f.app().status_message.empty());
  f.click("keymap-preset-selector");
  // A different preset takes effect at once and discards the override, which is why the button for
  // resetting all goes away.
  f.click("keymap-preset-option-2");
  EXPECT_EQ(f.app().settings.keymap_preset, KeymapPreset::Postman);
  EXPECT_EQ(f.app().status_message, "Switched to Postman keyboard shortcut preset");
  EXPECT_FALSE(f.has("keymap-reset-all-btn"));
  EXPECT_NE(f.text("keymap-preset-selector").find("Postman"), std::string::npos);
}

// Drawn from plain inputs, with no app behind it: each row's fill, badge, keys and reset
// button follow its state.
TEST(KeymapPage, ARowsLookFollowsItsState) {
  const components::ShellColors &c = default_shell_colors();
  // The page needs a callback for its changes; nothing is clicked in this test, so it does
  // nothing.
  const shell::ViewUpdate no_app = [](const shell::AppChange &) {};
  const AppActionIndex close_all = 1;
  // The row of Close All Tabs with the flags named.
  auto row = [&](bool modified, bool recording, bool rebound, bool locked) {
    settings::KeymapRow r;
    r.action = close_all;
    r.modified = modified;
    r.recording = recording;
    r.recently_rebound = rebound;
    r.locked = locked;
    r.binding.ctrl = true;
    r.binding.key = "w";
    return r;
  };
  struct Case {
    const char *name;
    settings::KeymapRow row;
    std::string message;
    std::optional<gui::Hsla> fill;
    bool reset;
    std::vector<std::string> shows, lacks;
  };
  // An empty `fill` means the row paints no background of its own. The recording case is modified
  // as well, yet expects no reset button: recording hides it. A message takes the place of the
  // "Press keys to bind" prompt.
  const Case cases[] = {
      {"at rest", row(false, false, false, false), "", std::nullopt, false, {}, {"modified"}},
      {"modified", row(true, false, false, false), "", std::nullopt, true, {"modified"}, {}},
      {"recording a modified row",
       row(true, true, false, false),
       "",
       c.elevated_surface_background,
       false,
       {"Press keys to bind", "(Esc to cancel)"},
       {}},
      {"refused while recording",
       row(false, true, false, false),
       "This shortcut is reserved by the OS.",
       c.elevated_surface_background,
       false,
       {"This shortcut is reserved by the OS."},
       {"Press keys to bind"}},
      {"just re-bound",
       row(false, false, true, false),
       "",
       c.success.with_alpha(0.15f),
       false,
       {},
       {}},
      {"locked",
       row(false, false, false, true),
       "",
       std::nullopt,
       false,
       {std::string(tab_group_label)},
       {}},
  };
  const std::string id = "keybinding-row-" + std::string(app_action_keymap_id(close_all));
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    KeymapPageInputs in;
    in.recording_message = k.message;
    in.groups.push_back({"Tabs", {k.row}});
    // The window draws from `in` by reference, so the inputs are declared first and outlive it. A
    // new window for each case keeps one row's state from reaching the next.
    testing::ComponentWindow w([&] { return render_keymap_page(in, c, no_app); }, {860, 400});
    EXPECT_EQ(w.fill(id), k.fill);
    EXPECT_EQ(w.window().find("reset-row-1").has_value(), k.reset);
    const std::string text = w.window().text_of(id).value_or("");
    for (const std::string &s : k.shows)
      EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
    for (const std::string &s : k.lacks)
      EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
    // The locked row's fixed label is a placeholder; real key caps are muted text.
    std::optional<gui::Hsla> label;
    // Looks for the drawn text itself, either the locked row's label or the "Ctrl" cap, and takes
    // the colour of its first run.
    for (const gui::TextPrimitive *t : w.window().window().scene().all<gui::TextPrimitive>())
      if (t->layout && (t->layout->text() == tab_group_label || t->layout->text() == "Ctrl"))
        label = t->layout->runs().front().color;
    // A recording row shows its prompt or message in place of the keys, so it has no label to
    // compare. For the other rows a label that was not found stays empty and fails the check.
    if (!k.row.recording) {
      EXPECT_EQ(label, k.row.locked ? c.text_placeholder : c.text_muted);
    }
  }
}

} // namespace
} // namespace selvor::ui
