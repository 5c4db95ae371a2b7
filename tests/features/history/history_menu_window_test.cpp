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
  if (const char *keep = std::getenv("SELVOR_KEEP_SHOTS"))
    fs::copy(dir.path() / "shots", fs::path(keep) / "history_row_menu",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
