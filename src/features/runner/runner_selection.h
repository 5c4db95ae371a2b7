#pragma once

#include "features/runner/collection_runner_services.h"

#include <cstddef>
#include <set>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::layout {

// How many requests of the row's range are selected: an empty selection selects none, as when
// every request is unticked.
std::size_t count_selected_requests(const RunnerTree &tree, const RunnerTreeRow &row,
                                    const std::set<std::string> &selected);

// How a row's check box reads.
enum class RowCheck : unsigned char { none, some, all };
RowCheck row_check(const RunnerTree &tree, const RunnerTreeRow &row,
                   const std::set<std::string> &selected);

// The row's press: a request's selection flips, a folder opens or closes.
void toggle_runner_row(SelvorApp &app, const RunnerTreeRow &row);
// The check box: a request flips, a folder selects all its requests or clears them.
void toggle_runner_checkbox(SelvorApp &app, const RunnerTreeRow &row);
// A request's name: its request opens in a tab of its own.
void open_runner_row(SelvorApp &app, const RunnerTreeRow &row);

} // namespace selvor::layout
