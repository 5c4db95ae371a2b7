/*
 * Checks how a finished collection run is counted, timed and labelled, and two helpers that count
 * requests and gather folder ids. answered and test build the results; finish_run_summary then
 * judges each one, writes the elapsed time and the final total into the run and returns the status
 * text.
 */
#include "features/request/send/run_summary.h"

#include <gtest/gtest.h>

#include <chrono>

namespace selvor::send {
namespace {

using namespace std::chrono_literals;

// Sets ok as a real answer would have it, true from 200 to 299, so the status and the flag agree.
RunnerResult answered(std::uint16_t status, std::vector<TestResult> tests = {}) {
  ResponseRecord r;
  r.status = status;
  r.ok = status >= 200 && status < 300;
  r.test_results = std::move(tests);
  RunnerResult out;
  out.outcome = std::move(r);
  return out;
}

// via names the nested runs a test came through; empty means the request's own test.
TestResult test(bool passed, std::vector<std::string> via = {}) {
  return TestResult{"t", passed, std::nullopt, std::move(via), false};
}

TEST(RunSummary, CountsWhatPassedAndTimesTheRun) {
  RunnerRun run;
  run.label = "Orders";
  run.started_at = gui::Instant{10s};
  run.planned_total = 9;
  run.results.push_back(answered(500));
  run.results.push_back(answered(200, {test(false)}));
  // The request's own passing test stands for the status.
  run.results.push_back(answered(404, {test(true)}));
  // One of three passes: the 500 has no test to stand for it, the 200 has a failed test and the
  // 404 has a passing one of its own. 1234567 microseconds print as 1234 ms, cut and not rounded.
  EXPECT_EQ(finish_run_summary(run, gui::Instant{10s + 1234567us}),
            "Run finished — Orders: 1/3 passed in 1234ms");
  EXPECT_EQ(run.elapsed, gui::Duration(1234567us));
  // The plan of 9 gives way to the number of results there are.
  EXPECT_EQ(run.planned_total, 3u);
}

// A failed test, a skip reason, an error or a missing outcome fails the result. After that a
// passing own test is enough; with nested tests only, or none, the status decides.
TEST(RunSummary, WhichResultsPass) {
  struct Case {
    const char *name;
    RunnerResult result;
    bool passes;
  };
  RunnerResult failed_by_runner = answered(200);
  failed_by_runner.skip_reason = "Skipped by script";
  RunnerResult transport_error = answered(200);
  transport_error.outcome->error = "Connection refused";
  const std::vector<Case> cases = {
      {"a 200 without tests", answered(200), true},
      {"a 404 without tests", answered(404), false},
      {"only a nested run's test passed: the status decides", answered(404, {test(true, {"B"})}),
       false},
      {"a nested run's passing test beside a 2xx", answered(204, {test(true, {"B"})}), true},
      {"one own test among nested ones", answered(500, {test(true, {"B"}), test(true)}), true},
      {"a failed nested test", answered(200, {test(true), test(false, {"B"})}), false},
      {"the runner's failure text", failed_by_runner, false},
      {"no outcome", RunnerResult{}, false},
      {"a response with an error", transport_error, false},
  };
  for (const auto &c : cases) {
    RunnerRun run;
    run.label = "T";
    run.results.push_back(c.result);
    // Start and end are both the zero instant, so the time reads 0ms in each case.
    EXPECT_EQ(finish_run_summary(run, {}),
              std::string("Run finished — T: ") + (c.passes ? "1" : "0") + "/1 passed in 0ms")
        << c.name;
  }
}

TEST(RunSummary, TheLabelFollowsTheRun) {
  RunnerRun run;
  run.planned_total = 3;
  for (int i = 0; i < 5; ++i)
    run.results.push_back(answered(200));
  // Five results exceed the plan of three, so the label drops the total and does not read "5/3".
  EXPECT_EQ(runner_count_label(run), "5");
  run.results.resize(2);
  EXPECT_EQ(runner_count_label(run), "2/3");
  run.results.push_back(answered(200));
  (void)finish_run_summary(run, {});
  EXPECT_EQ(runner_count_label(run), "3/3");
}

TEST(RunSummary, CountsOfRequestsOutsideASet) {
  const std::vector<std::string> order{"a", "b", "c", "d", "e", "f"};
  EXPECT_EQ(count_requests_outside_set(order, {}), 6u);
  // Only ids found in the order are taken off: b and e leave four of six, and x changes nothing.
  EXPECT_EQ(count_requests_outside_set(order, {"b", "e", "x"}), 4u);
  EXPECT_EQ(count_requests_outside_set({}, {"a"}), 0u);
  EXPECT_EQ(count_requests_outside_set(order, {"a", "b", "c", "d", "e", "f"}), 0u);
}

TEST(RunSummary, FolderIdsDepthFirst) {
  FolderNode inner;
  inner.id = "f2";
  inner.children.push_back(RequestItem{});
  FolderNode outer;
  outer.id = "f1";
  // push_back copies inner, so its id and child have to be set before this line.
  outer.children.push_back(inner);
  FolderNode last;
  last.id = "f3";
  const std::vector<CollectionNode> tree = {RequestItem{}, outer, last};
  // Starts with an entry to show that ids are appended and what was there stays. Requests add
  // nothing, and a folder comes before the folders inside it.
  std::vector<std::string> ids = {"kept"};
  collect_folder_ids(tree, ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"kept", "f1", "f2", "f3"}));
}

} // namespace
} // namespace selvor::send
