// The title bar and the pages over the window as a user meets them (`window run` under Xvfb):
// long workspace and project names beside the tabs, and right-click menus under the settings
// page. Each run checks that the collection's folder is left as it was.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using selvor::testing::committed_window_checks;
using selvor::testing::run_scenario;

fs::path scenario(const std::string &name) {
  return fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / name;
}

// At the window's first size a long workspace name and a long project name left room for one
// tab: the names are cut and three tabs stand beside them; more scroll behind the signs.
TEST(TitleBarWindow, LongNamesLeaveRoomForThreeTabs) {
  support::TempDir dir;
  const fs::path collection = committed_window_checks(
      dir.path() / "collection",
      {{"opencollection.yml",
        "opencollection: 1.0.0\n\ninfo:\n  name: payments-service-public-api-v2\n"}});
  ASSERT_FALSE(collection.empty());
  auto r = run_scenario(scenario("title_bar_long_names.json"), dir.path(),
                        " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "title_bar_long_names");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A request row's menu and a collection's menu close when the settings page opens over them:
// Escape then closes the page, and no menu is left to show again once it is gone.
TEST(TitleBarWindow, TheSettingsPageClosesTheMenusUnderIt) {
  support::TempDir dir;
  const fs::path collection = committed_window_checks(dir.path() / "collection");
  ASSERT_FALSE(collection.empty());
  auto r = run_scenario(scenario("settings_closes_menus.json"), dir.path(),
                        " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "settings_closes_menus");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
