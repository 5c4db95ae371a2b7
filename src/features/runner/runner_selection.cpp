#include "features/runner/runner_selection.h"

#include "app/selvor_app.h"

namespace selvor::layout {
std::size_t count_selected_requests(const RunnerTree &tree, const RunnerTreeRow &row,
                                    const std::set<std::string> &selected) {
  // The run order's folder count: over the row's range [start, end) of the order, a range that
  // is empty, reversed or past the end giving 0. It reads the ticked set the check boxes use
  // rather than the left-out set, so the list builds one set a frame; the numbers are the same.
  // `selected` is the tree less the tab's left-out requests, so an empty set is a tab with
  // every request left out: 0 here, as the run then sends none. Counting it as all would tick
  // rows the run skips.
  if (row.range_start >= row.range_end || row.range_end > tree.request_ids.size())
    return 0;
  std::size_t n = 0;
  for (std::size_t i = row.range_start; i < row.range_end; ++i)
    n += selected.contains(tree.request_ids[i]) ? 1 : 0;
  return n;
}

RowCheck row_check(const RunnerTree &tree, const RunnerTreeRow &row,
                   const std::set<std::string> &selected) {
  const std::size_t size = row.range_end > row.range_start ? row.range_end - row.range_start : 0;
  const std::size_t n = count_selected_requests(tree, row, selected);
  if (size > 0 && n == size)
    return RowCheck::all;
  if (row.folder && n > 0)
    return RowCheck::some;
  return RowCheck::none;
}

void toggle_runner_row(SelvorApp &app, const RunnerTreeRow &row) {
  if (!row.folder) {
    app.services.runner->toggle_runner_request_selected(app, row.id);
  } else {
    app.services.runner->toggle_runner_folder_expanded(app, row.id);
  }
}

void toggle_runner_checkbox(SelvorApp &app, const RunnerTreeRow &row) {
  if (row.folder)
    app.services.runner->toggle_runner_folder_selected(app, row.id);
  else
    app.services.runner->toggle_runner_request_selected(app, row.id);
}

void open_runner_row(SelvorApp &app, const RunnerTreeRow &row) {
  app.services.runner->open_runner_request_tab(app, row.id);
}

} // namespace selvor::layout
