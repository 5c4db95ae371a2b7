#pragma once

#include "features/runner/run_order.h"
#include "shell/request_tab.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

// Started requests past the planned total after which a run counts as looping.
inline constexpr std::uint64_t RUNNER_REQUEST_LIMIT = 5000;

// What a run task is handed.
struct RunPlan {
  std::uint64_t run_id = 0;
  std::string collection_id;
  std::vector<RunnerItem> items;
  std::uint64_t iteration_count = 1;
  std::vector<OrderedStringMap> data_rows;
  std::vector<std::map<std::string, EnvVarKind, std::less<>>> data_kinds;
  // (iteration, request id) already recorded: a resume skips them.
  std::set<CompletedKey> completed;
  std::uint64_t planned_total = 0;
};

// Run: resumes a stopped run, else starts afresh; shows the results page when it started.
void run_or_resume(SelvorApp &app);
void run_runner_tab(SelvorApp &app, const std::string &collection_id,
                    const std::optional<std::string> &folder_id, const IdSet &deselected);
void rerun_runner_tab(SelvorApp &app);
// Rerun takes Stop's place when a run ends: a press that soon after the end was aimed at Stop.
inline constexpr gui::Duration rerun_settle = std::chrono::milliseconds(600);
bool press_meant_for_stop(const send::RunnerRun &run, gui::Instant now);
// The Rerun button: reruns, unless the press was meant for Stop.
void press_rerun(SelvorApp &app);
void stop_run(SelvorApp &app);
void start_run(SelvorApp &app, RunPlan plan);
// A run that ended gives Stop's place to Rerun: the keyboard that was on Stop goes there.
void keyboard_to_rerun(SelvorApp &app);

// A fresh run id for the tab's running run, its clock ended and marked stopped, and the
// exchange in flight cancelled. Nothing when the run is not running.
void cut_off_run(SelvorApp &app, shell::RunnerTab &tab);
// Releases the stored bodies of a tab's run (its results stay).
void forget_run_bodies(shell::RunnerTab &tab);

// A result of the item with its request's fields filled in, nothing recorded yet.
send::RunnerResult result_for(const RunnerItem &item, std::size_t iteration);

// The key under which a run's exchange in flight keeps its cancel flag.
std::string run_cancel_key(std::uint64_t run_id);

} // namespace selvor::runner
