/*
 * Records the results of a run and keeps the tab's result list in step with its filter. One
 * predicate decides which results a filter shows, and both the full recount and the row added
 * during a run rely on it, so the list's row count matches the filtered results. Results arrive by
 * run id rather than by tab.
 */
#include "features/runner/run_results.h"

#include "app/selvor_app.h"
#include "features/runner/collection_runner_services.h"
#include "features/runner/runner_tabs.h"

#include <algorithm>

namespace selvor::runner {

bool filter_selects(std::uint8_t filter, const RunnerResult &result) {
  switch (filter) {
  // Passed and failed both need an outcome, so a skipped result without one appears under neither.
  // Values above 3 show everything, like 0.
  case 1:
    return result.outcome && send::outcome_passes(*result.outcome);
  case 2:
    return result.outcome && !send::outcome_passes(*result.outcome);
  case 3:
    return result.skip_reason.has_value();
  default:
    return true;
  }
}

void choose_result_filter(SelvorApp &app, std::uint8_t filter) {
  auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  std::size_t shown = 0;
  if (tab->run)
    shown = static_cast<std::size_t>(std::ranges::count_if(
        tab->run->results, [&](const RunnerResult &r) { return filter_selects(filter, r); }));
  tab->result_filter = filter;
  tab->results_list_state.reset(shown);
}

void show_run_order(SelvorApp &app) {
  if (auto *tab = active_runner_tab(app))
    tab->show_results = false;
}

void show_filtered_results(SelvorApp &app, std::uint8_t filter) {
  if (app.services.runner)
    app.services.runner->show_runner_results(app, filter);
}

void record_run_result(SelvorApp &app, std::uint64_t run_id, RunnerResult result) {
  // A stopped run has been given a new id, so a late result of its old task finds no tab here.
  auto *tab = tab_of_run(app, run_id);
  if (!tab)
    return;
  auto &run = *tab->run;
  // Tested before the result is moved into the list.
  const bool shown = filter_selects(tab->result_filter, result);
  run.results.push_back(std::move(result));
  set_status(app, "Running " + run.label + ": " + send::runner_count_label(run));
  if (shown) {
    const auto rows = std::ranges::count_if(
        run.results, [&](const RunnerResult &r) { return filter_selects(tab->result_filter, r); });
    auto &list = tab->results_list_state;
    const auto last = static_cast<std::size_t>(rows) - 1;
    // The recount includes the new result, so it is at least 1. With four rows shown before,
    // `last` is 4 and a row is inserted at the end; a list that already counts five is left alone.
    if (list.item_count() == last)
      list.splice(last, last, 1);
    list.scroll_to(last);
  }
}

void show_results_from_top(shell::RunnerTab &tab) {
  if (tab.results_list_state.item_count() > 0)
    tab.results_list_state.scroll_to(0);
}

std::optional<ResponseRecord> result_response_summary(const RunnerResult &result) {
  if (!result.outcome)
    return std::nullopt;
  // Works on a copy, so the recorded outcome stays as it is. The body is restored before
  // formatting, which works on the copy's contents.
  ResponseRecord r = *result.outcome;
  if (result.response_body) {
    auto restored = restore_response_bodies(*result.response_body);
    r.body = std::move(restored.text);
    r.raw = std::move(restored.raw);
  }
  format_response_body(r);
  return r;
}

} // namespace selvor::runner
