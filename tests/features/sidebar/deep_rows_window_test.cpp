// Deep rows of the sidebar in the real window (`window run` under Xvfb).
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Five folders deep at the first size, a request keeps the start of its label beside its badge.
TEST(DeepRowsWindow, AFifthLevelRequestShowsItsLabel) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::create_directories(collection);
  fs::copy_file(fs::path(SELVOR_FIXTURES_DIR) / "window_checks/opencollection.yml",
                collection / "opencollection.yml");
  fs::path p = collection;
  for (const char *name : {"one", "two", "three", "four", "five"}) {
    p /= name;
    fs::create_directories(p);
    std::ofstream(p / "folder.yml") << "info:\n  name: " << name << "\n";
  }
  std::ofstream(p / "export.yml")
      << "info:\n  name: Transactions export\n  type: http\n  seq: "
         "1\n\nhttp:\n  method: GET\n  url: \"http://127.0.0.1:9/deep\"\n";
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/deep_request_label.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Five folders deep a request keeps "/anythi" of its path, and its delete button lies beside the
// name: a press on the name opens the request, the button asks before the file goes.
TEST(DeepRowsWindow, APressOnADeepRowsNameOpensIt) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::create_directories(collection);
  fs::copy_file(fs::path(SELVOR_FIXTURES_DIR) / "window_checks/opencollection.yml",
                collection / "opencollection.yml");
  fs::path p = collection;
  for (const char *name : {"one", "two", "three", "four", "five"}) {
    p /= name;
    fs::create_directories(p);
    std::ofstream(p / "folder.yml") << "info:\n  name: " << name << "\n";
  }
  std::ofstream(p / "anything.yml") << "info:\n  name: anything\n  type: http\n  seq: "
                                       "1\n\nhttp:\n  method: GET\n  url: "
                                       "\"http://127.0.0.1:9/anything\"\n";
  ASSERT_EQ(std::system(("git -C " + collection.string() + " init -q && git -C " +
                         collection.string() + " add -A && git -C " + collection.string() +
                         " -c user.name=t -c user.email=t@t commit -qm start")
                            .c_str()),
            0);
  auto r =
      selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/deep_row_click.json",
                                    dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
