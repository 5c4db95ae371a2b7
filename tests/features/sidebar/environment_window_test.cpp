// The environment chosen in the real window is the one its chip and panel show, also after a
// restart.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(EnvironmentWindow, TheChosenEnvironmentIsShownOnTheChipAndInThePanel) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_choice.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A click on a row opens its request; Escape closes the delete question before the environment
// panel under it, and the next Escape the panel.
TEST(EnvironmentWindow, EscapeClosesTheDeleteQuestionBeforeThePanelBehindIt) {
  auto r = selvor::testing::run_window_check("sidebar_delete_escape.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
