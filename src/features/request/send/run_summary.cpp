/*
 * Judges the results of a collection run and words its outcome. outcome_passes decides for one
 * response, result_passed adds the cases where nothing was sent, and finish_run_summary counts
 * with it while it stops the run's clock. The remaining functions work on their arguments alone: a
 * progress label, a count of ids and a walk of the folder tree.
 */
#include "features/request/send/run_summary.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace selvor::send {

bool outcome_passes(const ResponseRecord &outcome) {
  if (outcome.error)
    return false;
  const auto &tests = outcome.test_results;
  if (!std::ranges::all_of(tests, [](const TestResult &t) { return t.passed; }))
    return false;
  // A test of the request itself stands for the status; nested runs' tests do not.
  const bool own_test =
      std::ranges::any_of(tests, [](const TestResult &t) { return t.via.empty(); });
  // Failed tests have returned already, so an own test here has passed: a 404 with one passes, a
  // 404 without tests fails.
  return own_test || outcome.ok;
}

bool result_passed(const RunnerResult &r) {
  return !r.skip_reason && r.outcome && outcome_passes(*r.outcome);
}

std::string finish_run_summary(RunnerRun &run, gui::Instant now) {
  // A clock reading at or before the start gives zero instead of a negative time. Setting
  // `elapsed` is also what makes running() false.
  const gui::Duration elapsed = now > run.started_at ? now - run.started_at : gui::Duration{};
  run.elapsed = elapsed;
  // A run stopped after 3 of 5 requests is labelled "3/3" from here on.
  run.planned_total = run.results.size();
  const auto passed = std::ranges::count_if(run.results, result_passed);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return fmt::format("Run finished — {}: {}/{} passed in {}ms", run.label, passed,
                     run.results.size(), ms);
}

std::string runner_count_label(const RunnerRun &run) {
  // 7 results of 5 planned give "7"; equal numbers still give "5/5".
  if (run.planned_total < run.results.size())
    return std::to_string(run.results.size());
  return fmt::format("{}/{}", run.results.size(), run.planned_total);
}

std::size_t count_requests_outside_set(std::span<const std::string> request_ids,
                                       const RequestIdSet &ids) {
  if (ids.empty())
    return request_ids.size();
  return static_cast<std::size_t>(
      std::ranges::count_if(request_ids, [&](const std::string &id) { return !ids.contains(id); }));
}

void collect_folder_ids(const std::vector<CollectionNode> &nodes, std::vector<std::string> &out) {
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      out.push_back(folder->id);
      collect_folder_ids(folder->children, out);
    }
}

} // namespace selvor::send
