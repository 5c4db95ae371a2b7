#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/variable_scopes.h"
#include "domain/response/response_record.h"
#include "domain/response/stored_body.h"
#include "gui/exec/clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace selvor::send {

// One request's result in a collection run.
struct RunnerResult {
  std::string request_id;
  std::string request_name;
  // Folder names above the request, outermost first.
  std::vector<std::string> folder_path;
  std::string method;
  // As saved, not expanded.
  std::string url;
  // A request its scripts skipped keeps its test results here; a sent one in its outcome.
  std::vector<TestResult> tests;
  // None when the request was not sent.
  std::optional<ResponseRecord> outcome;
  // "No URL", "Skipped by script" or "Run stopped by script".
  std::optional<std::string> skip_reason;
  // Why a next-request name was not followed.
  std::optional<std::string> note;
  std::size_t iteration = 0;
  // The body in its stored form; the outcome keeps no body text.
  std::optional<StoredBodies> response_body;
};

// A run of a runner tab: its results and clock. Only the task started with `run_id` writes.
struct RunnerRun {
  std::string label;
  std::vector<RunnerResult> results;
  gui::Instant started_at{};
  std::optional<gui::Duration> elapsed;
  std::uint64_t run_id = 0;
  std::uint64_t planned_total = 0;
  bool stopped = false;
  // The variable store as the run's last request left it; set when the run ends.
  std::shared_ptr<const VariableScopes> final_variables{};

  bool running() const { return !elapsed.has_value(); }
};

// An outcome passes without an exchange error when every test passed and either one test is
// the request's own (it stands for the status) or the status was 2xx.
bool outcome_passes(const ResponseRecord &outcome);
bool result_passed(const RunnerResult &result);

// Ends the run: its elapsed time and planned total are set, and the status text is returned.
std::string finish_run_summary(RunnerRun &run, gui::Instant now);
// "3/5" while running, the result count alone when more ran than planned.
std::string runner_count_label(const RunnerRun &run);

using RequestIdSet = std::unordered_set<std::string>;
// How many of a run order's request ids are not in `ids`: a runner tab's selected count, its
// left-out requests being the set.
std::size_t count_requests_outside_set(std::span<const std::string> request_ids,
                                       const RequestIdSet &ids);

// Every folder id of the tree, depth first, parents before their children.
void collect_folder_ids(const std::vector<CollectionNode> &nodes, std::vector<std::string> &out);

} // namespace selvor::send
