// The settings overlay in the real window (`window run` under Xvfb).
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

namespace {

// With Settings open, Ctrl+N, a typed URL and Ctrl+Enter act in the overlay, not in a tab
// behind it; once it closes (Escape, the backdrop, its ×), the next click lands.
TEST(SettingsWindow, TheOverlayTakesTheKeysAndTheNextClickLands) {
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "settings_takes_keys.json",
                                         dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// "Group Changes by Staging" switched on and off gives the changes back their status headings,
// and the settings file's two words for the grouping agree after each press.
TEST(SettingsWindow, StagingOnAndOffKeepsTheGroupingBefore) {
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(
      std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" / "settings_git_grouping.json",
      dir.path(), " --var DATA=" + (dir.path() / "data").string());
  selvor::testing::keep_shots(dir.path(), "settings_git_grouping");
  ASSERT_EQ(r.status, 0) << r.out;
}

} // namespace
