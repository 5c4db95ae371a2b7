#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A collection named Runner under `dir` with one folder, its requests left to the test.
fs::path runner_collection(const support::TempDir &dir, const std::string &folder) {
  auto collection = dir.path() / "collection";
  fs::create_directories(collection / folder);
  support::write_text_file(collection / "opencollection.yml",
                           "opencollection: \"1.0.0\"\ninfo:\n  name: Runner\n");
  support::write_text_file(collection / folder / "folder.yml",
                           "info:\n  name: " + folder + "\n  type: folder\n");
  return collection;
}

// The folder menu's Run opens the runner on the folder; a run of 1,000 requests shows its rows
// as they come, Stop keeps what was recorded, and a clicked row opens its request and response.
TEST(RunnerWindow, ARunGrowsStopsAndOpensARow) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  const auto collection = runner_collection(dir, "load");
  for (int i = 1; i <= 1000; ++i)
    support::write_text_file(
        collection / fmt::format("load/r{:04}.yml", i),
        fmt::format("info:\n  name: r{:04}\n  type: http\n  seq: {}\nhttp:\n  method: GET\n"
                    "  url: \"{}\"\n",
                    i, i, httpbin->url(fmt::format("/anything/r{:04}", i))));
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/runner.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  for (auto shot : {"10-runner-order.png", "13-runner-order-scrolled.png", "17-runner-midway.png",
                    "19-runner-stopped.png", "23-runner-opened.png"})
    EXPECT_TRUE(fs::exists(dir.path() / "shots" / shot)) << shot << "\n" << r.out;
}

// Stop and Rerun stand apart: a press on Stop a moment after the run ended leaves the finished
// run (and its DELETE) alone; a press on Rerun reruns.
TEST(RunnerWindow, AClickMeantForStopDoesNotRerun) {
  auto httpbin = support::HttpbinPeer::start();
  support::TempDir dir;
  const auto collection = runner_collection(dir, "cleanup");
  // A slow request first, so that Stop is on the page a while before the DELETE.
  support::write_text_file(collection / "cleanup/wait.yml",
                           "info:\n  name: wait\n  type: http\n  seq: 1\nhttp:\n  method: "
                           "GET\n  url: \"" +
                               httpbin->url("/delay/1") + "\"\n");
  support::write_text_file(collection / "cleanup/remove.yml",
                           "info:\n  name: remove\n  type: http\n  seq: 2\nhttp:\n  method: "
                           "DELETE\n  url: \"" +
                               httpbin->url("/delete") + "\"\n");
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/runner_late_stop.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "runner_late_stop");
  ASSERT_EQ(r.status, 0) << r.out;
}

// A run of requests that cannot be sent, each with a test script: the finished run's results
// read from their first row, and the Tests tab of an opened row says its tests did not run.
TEST(RunnerWindow, AFinishedRunShowsItsFirstRowAndUnrunTestsSaySo) {
  support::TempDir dir;
  const auto collection = runner_collection(dir, "load");
  for (int i = 1; i <= 6; ++i)
    support::write_text_file(
        collection / fmt::format("load/r{}.yml", i),
        fmt::format("info:\n  name: ok{}\n  type: http\n  seq: {}\nhttp:\n  method: GET\n  url: "
                    "\"http://127.0.0.1:9/x{}\"\nruntime:\n  scripts:\n    - type: tests\n      "
                    "code: |-\n        test(\"status\", () => assert_eq(res.status, 200));\n",
                    i, i, i));
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/runner_unsent_results.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "runner_unsent_results");
  ASSERT_EQ(r.status, 0) << r.out;
}

// Beside the environment panel at the window's first size the summary wraps whole figures
// ("Requests", "Passed", …) instead of breaking them inside a word.
TEST(RunnerWindow, TheSummaryKeepsItsWordsBesideThePanel) {
  support::TempDir dir;
  const auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "checks");
  support::write_text_file(collection / "checks/folder.yml",
                           "info:\n  name: checks\n  type: folder\n  seq: 1\n");
  for (int i = 1; i <= 2; ++i)
    support::write_text_file(
        collection / fmt::format("checks/c{}.yml", i),
        fmt::format("info:\n  name: c{0}\n  type: http\n  seq: {0}\nhttp:\n  method: GET\n"
                    "  url: \"http://127.0.0.1:9/c{0}\"\n",
                    i));
  auto r =
      selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/runner_layout.json",
                                    dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// With the environment panel open at the window's first size, the Run button of a folder with
// subfolders stays on the page, beside the panel, and starts the run.
TEST(RunnerWindow, TheRunButtonStaysBesideTheEnvironmentPanel) {
  support::TempDir dir;
  const auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "checks/deeper");
  support::write_text_file(collection / "checks/folder.yml",
                           "info:\n  name: checks\n  type: folder\n  seq: 1\n");
  support::write_text_file(collection / "checks/deeper/folder.yml",
                           "info:\n  name: deeper\n  type: folder\n  seq: 1\n");
  for (const char *file : {"checks/c1.yml", "checks/deeper/c2.yml"})
    support::write_text_file(collection / file,
                             "info:\n  name: c\n  type: http\n  seq: 2\nhttp:\n  method: GET\n"
                             "  url: \"http://127.0.0.1:9/c\"\n");
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/runner_run_beside_panel.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
