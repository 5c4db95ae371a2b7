#pragma once

#include "features/runner/run_start.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

// Starts the run task of `plan` on the foreground executor: request after request through
// the execution step, one exchange at a time, every write into the application guarded by
// the run id.
void run_task(SelvorApp &app, RunPlan plan);

// Where a next-request name leads among the run's items: the item's index, else none with the
// note to record.
struct NextStep {
  std::optional<std::size_t> index;
  std::optional<std::string> note;
};
NextStep resolve_next_request(const std::vector<RunnerItem> &items, std::size_t current,
                              const LibraryCollection *collection, const std::string &name);

} // namespace selvor::runner
