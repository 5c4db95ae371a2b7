/*
 * Turns the runner's set of selected request ids into check marks for the tree's rows, and carries
 * presses back to the runner service. A row covers a half-open range of the tree's `request_ids`;
 * counting walks that range, and the mark follows from the count. Each path that changes the
 * selection spells it out first.
 */
#include "app/layout/runner_selection.h"

#include "app/selvor_app.h"

namespace selvor::layout {
namespace {

// An empty selection reads as every request: make it the full set before it changes, or the
// first untick would leave only that request selected.
void spell_out_selection(SelvorApp &app) {
  auto &runner = *app.services.runner;
  if (!runner.selected_runner_requests(app).empty())
    return;
  const RunnerTree tree = runner.runner_tree_rows(app);
  if (!tree.request_ids.empty())
    runner.set_selected_runner_requests(
        app, std::set<std::string>(tree.request_ids.begin(), tree.request_ids.end()));
}

} // namespace

std::size_t count_selected_requests(const RunnerTree &tree, const RunnerTreeRow &row,
                                    const std::set<std::string> &selected) {
  // A range that is empty or reaches past the tree's ids counts as nothing, so the loop below
  // stays in bounds.
  if (row.range_start >= row.range_end || row.range_end > tree.request_ids.size())
    return 0;
  // No selection means all: a row over 2 to 5 gives 3.
  if (selected.empty())
    return row.range_end - row.range_start;
  std::size_t n = 0;
  for (std::size_t i = row.range_start; i < row.range_end; ++i)
    n += selected.contains(tree.request_ids[i]) ? 1 : 0;
  return n;
}

RowCheck row_check(const RunnerTree &tree, const RunnerTreeRow &row,
                   const std::set<std::string> &selected) {
  const std::size_t size = row.range_end > row.range_start ? row.range_end - row.range_start : 0;
  const std::size_t n = count_selected_requests(tree, row, selected);
  // Without the size test an empty folder, 0 of 0, would show as fully checked.
  if (size > 0 && n == size)
    return RowCheck::all;
  if (row.folder && n > 0)
    return RowCheck::some;
  return RowCheck::none;
}

void toggle_runner_row(SelvorApp &app, const RunnerTreeRow &row) {
  if (!row.folder) {
    spell_out_selection(app);
    app.services.runner->toggle_runner_request_selected(app, row.id);
  } else if (row.child_count > 0) {
    app.services.runner->toggle_runner_folder_expanded(app, row.id);
  }
}

void toggle_runner_checkbox(SelvorApp &app, const RunnerTreeRow &row) {
  spell_out_selection(app);
  if (row.folder)
    app.services.runner->toggle_runner_folder_selected(app, row.id);
  else
    app.services.runner->toggle_runner_request_selected(app, row.id);
}

} // namespace selvor::layout
