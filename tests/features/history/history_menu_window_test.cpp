// A history row's menu in the real window (`window run` under Xvfb): what a right click on an
// entry no collection holds offers, each row doing what the row's own presses do.
#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(HistoryMenuWindow, AHistoryRowsMenuOpensAndRemovesItsEntry) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/history_row_menu.json",
                                         dir.path(), " --var HTTPBIN=" + httpbin->url(""));
  selvor::testing::keep_shots(dir.path(), "history_row_menu");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
