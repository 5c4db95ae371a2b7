// From a fresh home to a sent request, a saved edit and a closed modal with the keyboard alone,
// in the real window: the welcome page finished, a sidebar row opened with the arrows, the URL
// typed and sent with Enter on Send, saved with Ctrl+S, the app menu's About and its modal
// closed from its button, the sidebar switched to its history, every stop's ring checked and
// shot.
#include "support/peers.h"
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(KeyboardRoad, AFreshHomeToASentAndSavedRequestAndAClosedModalByKeysAlone) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  const std::string before = support::read_text_file(collection / "health.yml");
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/keyboard_road.json", dir.path(),
      " --var COLLECTION=" + collection.string() + " --var HTTPBIN=" + httpbin->url(""));
  selvor::testing::keep_shots(dir.path(), "keyboard_road");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  // The save rewrote the URL and nothing else.
  std::string want = before;
  const std::string old_url = "\"http://127.0.0.1:9/health\"";
  want.replace(want.find(old_url), old_url.size(), "\"" + httpbin->url("/get") + "\"");
  EXPECT_EQ(support::read_text_file(collection / "health.yml"), want);
}

} // namespace

namespace {

// The drop-downs, the environments panel and the sidebar rows' own keys with the keyboard
// alone: POST chosen in the method menu and Basic in Auth Type with the arrows and Enter, the
// panel's tier focused by Ctrl+Alt+E, F2 and Delete on the focused row (its question cancelled
// with Escape, the file untouched), and Shift+F10 opening the collection's menu on Run.
TEST(KeyboardRoad, MenusTheEnvironmentPanelAndTheFocusedRowsKeysByKeysAlone) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  const std::string before = support::read_text_file(collection / "note.yml");
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/keyboard_controls_road.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "keyboard_controls_road");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  EXPECT_EQ(support::read_text_file(collection / "note.yml"), before);
}

} // namespace

namespace {

// The runner, the git panel, the settings page and the theme picker with the keyboard alone:
// Shift+F10's Run on the collection, the run started and a result filter chosen with the
// arrows, a file staged and committed from the panel's stops, a settings section chosen from
// its list, and a theme from the picker.
TEST(KeyboardRoad, TheRunnerAGitCommitASettingsSectionAndAThemeByKeysAlone) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  const std::string git = "git -C '" + collection.string() + "' ";
  ASSERT_EQ(support::run_command(git + "init -q && " + git + "config user.name Tester && " + git +
                                 "config user.email tester@example.com && " + git + "add -A && " +
                                 git + "commit -qm init")
                .status,
            0);
  {
    std::ofstream note(collection / "note.yml", std::ios::app);
    note << "# edited\n";
  }
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/keyboard_panels_road.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "keyboard_panels_road");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto log = support::run_command(git + "log --format=%s");
  EXPECT_EQ(log.out, "Edit the note\ninit\n");
  EXPECT_EQ(support::run_command(git + "status --porcelain").out, "");
}

} // namespace
