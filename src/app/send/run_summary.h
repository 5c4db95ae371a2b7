#pragma once

#include "domain/records/library_collection.h"
#include "domain/response/response_record.h"
#include "gui/exec/clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace selvor::send {

// One executed request of a collection run.
struct RunResult {
  // The runner's own failure or skip text.
  std::optional<std::string> failure;
  std::optional<ResponseRecord> response;
};

// A run of a runner tab, as its summary and label read it.
struct RunRecord {
  std::string title;
  std::vector<RunResult> results;
  gui::Instant started{};
  std::optional<gui::Duration> elapsed;
  std::uint64_t expected = 0;
};

// The request ids of a run in order, and the positions [start, end) of each folder's requests.
struct RunOrder {
  std::vector<std::string> request_ids;
  std::vector<std::pair<std::size_t, std::size_t>> folder_ranges;
};

// Ends the run: its elapsed time and expected count are set, and the status text is returned.
std::string finish_run_summary(RunRecord &run, gui::Instant now);
// "3/5" while running, the result count alone when more ran than expected.
std::string runner_count_label(const RunRecord &run);

using RequestIdSet = std::unordered_set<std::string>;
std::size_t count_requests_outside_set(const RunOrder &order, const RequestIdSet &ids);
// Over one folder's range of the order; a range that is empty, reversed or past the end gives 0.
std::size_t count_folder_requests_outside_set(const RunOrder &order,
                                              std::pair<std::size_t, std::size_t> range,
                                              const RequestIdSet &ids);

// Every folder id of the tree, depth first, parents before their children.
void collect_folder_ids(const std::vector<CollectionNode> &nodes, std::vector<std::string> &out);

} // namespace selvor::send
