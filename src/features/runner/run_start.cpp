/*
 * Starts, resumes, stops and reruns the active tab's run. Starts and stops draw a fresh run id
 * from one shared counter; the tab's run and its plan must carry the same id, since results are
 * matched to the tab by it. Both a fresh start and a resume build a plan and end in start_run,
 * which hands it to the run task or settles it on the spot. A stopped run keeps its results, and
 * these tell a resume what is already done.
 */
#include "features/runner/run_start.h"

#include "app/selvor_app.h"
#include "domain/text/blank.h"
#include "features/runner/run_loop.h"
#include "features/runner/run_results.h"
#include "features/runner/runner_tabs.h"
#include "gui/exec/foreground_executor.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::runner {

namespace {

// Without a GUI application there is no clock, so every time is the same default instant and
// durations come out as zero.
gui::Instant now_of(const SelvorApp &app) {
  if (app.sends.gui_app)
    return app.sends.gui_app->foreground().clock().now();
  return gui::Instant{};
}

// Data rows take precedence over the tab's plain iteration setting. Three rows give 3 iterations
// unless data_iterations says otherwise, and a count of 0 is raised to 1.
std::uint64_t iteration_count_of(const shell::RunnerTab &tab) {
  if (!tab.data_rows.empty())
    return std::max<std::uint64_t>(tab.data_iterations.value_or(tab.data_rows.size()), 1);
  return std::max<std::uint64_t>(tab.iterations, 1);
}

void raise_cancel(SelvorApp &app, std::uint64_t run_id) {
  // Extracting takes the handle out of the map, so it is raised at most once; a run with nothing
  // in flight has none, and nothing happens.
  if (auto handle = app.sends.cancel_handles.extract(run_cancel_key(run_id)))
    handle.mapped()->raise();
}

} // namespace

send::RunnerResult result_for(const RunnerItem &item, std::size_t iteration) {
  send::RunnerResult r;
  r.request_id = item.request.id;
  r.request_name = item.request.name;
  r.folder_path = item.folder_path;
  r.method = item.request.request.method;
  r.url = item.request.request.url;
  r.iteration = iteration;
  return r;
}

std::string run_cancel_key(std::uint64_t run_id) { return "runner-run-" + std::to_string(run_id); }

void cut_off_run(SelvorApp &app, shell::RunnerTab &tab) {
  if (!tab.run || !tab.run->running())
    return;
  auto &run = *tab.run;
  // The cancel key is built from the old id, so this has to come before the id is replaced.
  raise_cancel(app, run.run_id);
  // From here on, whatever still carries the old id no longer matches this tab.
  run.run_id = ++app.shell.tabs.runner_run_counter;
  const auto now = now_of(app);
  // Held at zero should the clock not be past the start.
  run.elapsed = now > run.started_at ? now - run.started_at : gui::Duration{};
  run.stopped = true;
}

void forget_run_bodies(shell::RunnerTab &tab) {
  if (tab.run)
    for (auto &r : tab.run->results)
      r.response_body.reset();
}

void run_runner_tab(SelvorApp &app, const std::string &collection_id,
                    const std::optional<std::string> &folder_id, const IdSet &deselected) {
  auto *tab = active_runner_tab(app);
  const auto *collection = find_collection(app, collection_id);
  if (!tab || !collection) {
    set_status(app, "Collection not found", true);
    return;
  }
  // Every check comes before the counter or the tab is touched, so a refused start leaves the
  // previous run in place.
  auto plan = plan_runner_items(*collection, folder_id, deselected);
  if (!plan) {
    set_status(app, plan.error().message, true);
    return;
  }
  if (plan->items.empty()) {
    set_status(app, "Nothing to run — " + plan->label + " has no requests selected", true);
    return;
  }
  RunPlan run_plan;
  run_plan.collection_id = collection_id;
  run_plan.iteration_count = iteration_count_of(*tab);
  run_plan.data_rows = tab->data_rows;
  run_plan.data_kinds = tab->data_kinds;
  run_plan.run_id = ++app.shell.tabs.runner_run_counter;
  // Four requests over three iterations plan 12 results.
  run_plan.planned_total = plan->items.size() * run_plan.iteration_count;
  send::RunnerRun run;
  run.label = plan->label;
  run.results.reserve(run_plan.planned_total);
  run.started_at = now_of(app);
  run.run_id = run_plan.run_id;
  run.planned_total = run_plan.planned_total;
  // Has to be in place before start_run, which may record results at once and finds the tab by
  // this id.
  tab->run = std::move(run);
  set_status(app, "Running " + plan->label + ": 0/" + std::to_string(run_plan.planned_total));
  shell::dismiss_overlays(app.shell);
  tab->results_list_state.reset(0);
  run_plan.items = std::move(plan->items);
  start_run(app, std::move(run_plan));
}

void run_or_resume(SelvorApp &app) {
  auto *tab = active_runner_tab(app);
  if (!tab || (tab->run && tab->run->running()))
    return;
  // The counter moves only when a run really starts, so comparing it at the end tells a start from
  // a refusal inside run_runner_tab.
  const std::uint64_t before = app.shell.tabs.runner_run_counter;
  // Only a stopped run is resumed; a tab with no run, or with one that ended by itself, starts
  // afresh.
  if (tab->run && tab->run->stopped) {
    const auto *collection = find_collection(app, tab->collection_id);
    if (!collection) {
      set_status(app, "Collection not found", true);
      return;
    }
    // The selection is read anew, so requests ticked since the stop join in and unticked ones are
    // left out.
    auto plan = plan_runner_items(*collection, tab->folder_id, tab->deselected);
    if (!plan) {
      set_status(app, plan.error().message, true);
      return;
    }
    // Completed results are keyed by iteration too: a run stopped in its second iteration
    // still owes the rest of that iteration and the ones after it.
    RunPlan run_plan;
    run_plan.collection_id = tab->collection_id;
    run_plan.iteration_count = iteration_count_of(*tab);
    run_plan.data_rows = tab->data_rows;
    run_plan.data_kinds = tab->data_kinds;
    for (const auto &r : tab->run->results)
      run_plan.completed.emplace(r.iteration, r.request_id);
    // With requests a and b over two iterations, stopped after a, b and a again, only b of
    // iteration 1 is missing, so `pending` is 1.
    std::uint64_t pending = 0;
    for (std::uint64_t i = 0; i < run_plan.iteration_count; ++i)
      for (const auto &item : plan->items)
        pending += run_plan.completed.contains({i, item.request.id}) ? 0 : 1;
    if (pending == 0) {
      set_status(app, "Nothing left to run — " + plan->label + " has no pending requests", true);
      return;
    }
    auto &run = *tab->run;
    // The plan and the tab's run take the same new id; were they to differ, record_run_result
    // would drop the results.
    run_plan.run_id = run.run_id = ++app.shell.tabs.runner_run_counter;
    run.stopped = false;
    run.elapsed.reset();
    // The clock starts over, so a later stop measures the resumed stretch only.
    run.started_at = now_of(app);
    run_plan.planned_total = run.planned_total;
    run_plan.items = std::move(plan->items);
    set_status(app, "Running " + run.label + ": " + send::runner_count_label(run));
    shell::dismiss_overlays(app.shell);
    start_run(app, std::move(run_plan));
  } else {
    run_runner_tab(app, tab->collection_id, tab->folder_id, tab->deselected);
  }
  if (app.shell.tabs.runner_run_counter != before)
    if (auto *shown = active_runner_tab(app)) {
      shown->show_results = true;
      shown->result_filter = 0;
    }
}

void rerun_runner_tab(SelvorApp &app) {
  auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  // Stopping first cancels the exchange in flight and retires the old id before the run is thrown
  // away.
  if (tab->run && tab->run->running())
    stop_run(app);
  if (auto *again = active_runner_tab(app)) {
    forget_run_bodies(*again);
    // stop_run leaves the run marked as stopped; without this reset run_or_resume would continue
    // it instead of starting afresh.
    again->run.reset();
  }
  run_or_resume(app);
}

// A run started at 10 s that took 4 s ended at 14 s, so a press before 14.6 s was meant for Stop
// and one at 14.6 s is not. A run without an elapsed time has not ended, and the answer is false.
bool press_meant_for_stop(const send::RunnerRun &run, gui::Instant now) {
  return run.elapsed && now < run.started_at + *run.elapsed + rerun_settle;
}

void press_rerun(SelvorApp &app) {
  const auto *tab = active_runner_tab(app);
  // Without a window clock no press can be timed.
  if (app.sends.gui_app && tab && tab->run && press_meant_for_stop(*tab->run, now_of(app)))
    return;
  rerun_runner_tab(app);
}

void stop_run(SelvorApp &app) {
  auto *tab = active_runner_tab(app);
  if (!tab || !tab->run || !tab->run->running())
    return;
  // The recorded results stay, so the status below can count them and Run can resume from them.
  cut_off_run(app, *tab);
  keyboard_to_rerun(app);
  set_status(app, "Run stopped — " + tab->run->label + ": " + send::runner_count_label(*tab->run) +
                      " completed");
}

void start_run(SelvorApp &app, RunPlan plan) {
  // Run gives way to Stop: the keyboard that pressed it goes there.
  app.shell.focus.keyboard_to = "runner-stop";
  // One request with a URL is enough to need the task; requests with a blank URL then go along in
  // the same plan.
  const bool any_url = std::ranges::any_of(
      plan.items, [](const RunnerItem &item) { return !is_blank(item.request.request.url); });
  if (any_url && app.sends.gui_app) {
    run_task(app, std::move(plan));
    return;
  }
  // Settled here without a task: what the plan still owes is recorded as skipped, iteration by
  // iteration in item order, passing over pairs a resume already has.
  for (std::uint64_t i = 0; i < plan.iteration_count; ++i)
    for (const auto &item : plan.items)
      if (!plan.completed.contains({i, item.request.id})) {
        auto r = result_for(item, i);
        r.skip_reason = "No URL";
        record_run_result(app, plan.run_id, std::move(r));
      }
  // Looked up by id again, so that only a run that is still this one and still going is finished.
  if (auto *tab = tab_of_run(app, plan.run_id); tab && tab->run->running()) {
    set_status(app, send::finish_run_summary(*tab->run, now_of(app)));
    show_results_from_top(*tab);
    // Overrides the move to Stop made at the top, as the run is already over.
    keyboard_to_rerun(app);
  }
}

void keyboard_to_rerun(SelvorApp &app) { app.shell.focus.keyboard_to = "runner-run-again"; }

} // namespace selvor::runner
