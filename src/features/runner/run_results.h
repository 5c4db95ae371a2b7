#pragma once

#include "features/request/request.h"

#include <cstdint>
#include <optional>

namespace selvor {
struct SelvorApp;
}
namespace selvor::shell {
struct RunnerTab;
}

namespace selvor::runner {

using send::RunnerResult;
using send::RunnerRun;

// Whether the tab's result filter (0 all, 1 passed, 2 failed, 3 skipped) shows the result.
bool filter_selects(std::uint8_t filter, const RunnerResult &result);

// The active runner tab shows the results `filter` selects, its list back at the top.
void choose_result_filter(SelvorApp &app, std::uint8_t filter);

// The active runner tab goes back from its results to its run order.
void show_run_order(SelvorApp &app);
// A filter tab's press: the runner shows its results through `filter`.
void show_filtered_results(SelvorApp &app, std::uint8_t filter);

// Appends to the tab whose run carries `run_id`; dropped when none does.
void record_run_result(SelvorApp &app, std::uint64_t run_id, RunnerResult result);

// A run that ended reads from its first result: the list, which followed the newest row while
// the run went, goes back to its top.
void show_results_from_top(shell::RunnerTab &tab);

// The response a request tab shows for the result, its body restored; none when not sent.
std::optional<ResponseRecord> result_response_summary(const RunnerResult &result);

} // namespace selvor::runner
