#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a scenario of tests/fixtures/scenarios under its own X server, HOME in `dir`, the data
// folder `dir`/data, screenshots in `dir`/shots.
void run_scenario(const support::TempDir &dir, const std::string &scenario) {
  const auto out = dir.path() / "out.txt";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
      "1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario).string() + " --data " +
      (dir.path() / "data").string() + " --shots " + (dir.path() / "shots").string() +
      " --var DATA=" + (dir.path() / "data").string() + " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
}

// A new user in the real window under its own X server: the settings search, a toggle, the
// theme selector's preview, cancel and choice, a recorded shortcut, and a restart that keeps
// them all.
TEST(MainRoad, SettingsThemesAndARecordedShortcutSurviveARestart) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  support::write_text_file(dir.path() / "data" / "keymap.json",
                           "// my own bindings\n[\n  {\"bindings\": {}}\n]\n");
  ASSERT_NO_FATAL_FAILURE(run_scenario(dir, "settings_themes.json"));
  // The live preview draws the window in another theme than the one it started with.
  const auto shots = dir.path() / "shots";
  std::string first, second;
  for (const auto &e : fs::directory_iterator(shots)) {
    const std::string name = e.path().filename().string();
    if (name.find("selector-open") != std::string::npos)
      first = support::read_text_file(e.path());
    if (name.find("preview-up.png") != std::string::npos)
      second = support::read_text_file(e.path());
  }
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
}

// The Extensions tab, opened from the settings page, shows a family installed earlier while
// the gallery cannot be reached, and closing it leaves the request tab in front.
TEST(MainRoad, TheExtensionsTabListsAnInstalledFamily) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path nord = dir.path() / ".local/share/selvor-qarn/themes/vennic-extensions/nord";
  fs::create_directories(nord);
  support::write_text_file(nord / "nord.json",
                           R"({"name":"Nord","themes":[{"name":"Nord Dark","appearance":"dark",)"
                           R"("style":{"editor.background":"#2e3440"}}]})");
  support::write_text_file(nord / "extension.meta", "name=Nord\nversion=1.0.0\nthemes=Nord Dark\n");
  ASSERT_NO_FATAL_FAILURE(run_scenario(dir, "extensions_tab.json"));
  EXPECT_TRUE(fs::exists(nord / "nord.json")) << "opening the tab writes nothing";
}

// The keymap preset menu lies above the page: a press on "Bruno" chooses it.
TEST(MainRoad, TheKeymapPresetMenuTakesItsPresses) {
  auto r = selvor::testing::run_window_check("keymap_preset_menu.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// With the settings search focused and holding text, one press on the keymap search takes the
// typing, and its query is trimmed: "close " still finds Reopen Last Closed Tab.
TEST(MainRoad, TheKeymapSearchTakesTheFirstPressAndTrimsItsQuery) {
  auto r = selvor::testing::run_window_check("keymap_search.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Recording a shortcut after a search: a plain letter is refused in the row being recorded and
// never typed into the search, and a combination then binds.
TEST(MainRoad, RecordingTakesTheLetterFromTheKeymapSearch) {
  auto r = selvor::testing::run_window_check("keymap_record_letter.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Under the Postman preset Quit keeps Ctrl+Q, and Ctrl+Shift+W does not quit.
TEST(MainRoad, ThePostmanPresetQuitsWithCtrlQ) {
  auto r = selvor::testing::run_window_check("keymap_postman_quit.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A collection opened from a folder of the user's stays out of the sync, and the Sync page says
// so under Collections.
TEST(MainRoad, TheSyncPageSaysALinkedCollectionStaysOnThisMachine) {
  auto r = selvor::testing::run_window_check("settings_sync_linked_note.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
