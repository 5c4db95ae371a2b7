// Linked folders keep the order they were opened in across a restart.
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Their ids are random, so an order by id would put them anywhere; the scenario opens
// "zeta", "alpha" and "mid" and finds them in that order after the restart.
TEST(LinkedOrderWindow, LinkedFoldersKeepTheirOrderAfterARestart) {
  support::TempDir dir;
  for (const char *name : {"zeta", "alpha", "mid"}) {
    fs::create_directories(dir.path() / name);
    std::ofstream(dir.path() / name / "opencollection.yml")
        << "opencollection: 1.0.0\ninfo:\n  name: " << name << "\n";
  }
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/linked_collection_order.json",
                                         dir.path(), " --var FOLDERS=" + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
