/*
 * Changes what a runner tab iterates over: a plain count or the rows of a data file. Count changes
 * and clearing act on the active tab and do nothing without one. Picking a file is asynchronous,
 * so it remembers the tab's id and looks the tab up again once the answer arrives. Load results
 * and failures are reported through the status line.
 */
#include "features/runner/run_inputs.h"

#include "app/selvor_app.h"
#include "features/runner/data_file.h"
#include "features/runner/runner_tabs.h"
#include "gui/core/app.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace selvor::runner {

namespace {

// The id is taken by value because the coroutine outlives the call that started it, and the tab
// may close or move while the prompt is open.
gui::Task<void> data_file_pick_task(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                    gui::Task<std::optional<std::vector<std::string>>> asked) {
  auto answer = co_await asked;
  if (!answer || answer->empty())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply_runner_data_file(app, tab_id, answer->front());
    cx.notify();
  });
}

} // namespace

void set_runner_iterations(SelvorApp &app, std::uint32_t iterations) {
  if (auto *tab = active_runner_tab(app))
    tab->iterations = std::max<std::uint32_t>(iterations, 1);
}

void step_runner_iterations(SelvorApp &app, int delta) {
  const auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  // Widened to 64 bits so the sum cannot wrap before the clamp: 1 with a delta of -5 gives -4,
  // which becomes 1.
  const std::int64_t next = static_cast<std::int64_t>(tab->iterations) + delta;
  set_runner_iterations(app, static_cast<std::uint32_t>(std::clamp<std::int64_t>(
                                 next, 1, std::numeric_limits<std::uint32_t>::max())));
}

void pick_runner_data_file(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  shell::dismiss_overlays(app.shell);
  const auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  gui::PathPromptOptions options;
  options.prompt = "Choose a Data File";
  options.filters = {{"CSV and JSON data", {"*.csv", "*.json"}}};
  auto asked = cx.app().platform().prompt_for_paths(options);
  data_file_pick_task(cx.weak_self(), tab->id, std::move(asked)).detach();
}

void apply_runner_data_file(SelvorApp &app, const std::string &tab_id, const std::string &path) {
  const std::string name = std::filesystem::path(path).filename().string();
  auto *tab = find_runner_tab(app, tab_id);
  if (!tab) {
    set_status(app, "The runner tab was closed: " + name + " was not read", true);
    return;
  }
  std::vector<DataKinds> kinds;
  auto rows = read_data_file(path, &kinds);
  if (!rows) {
    set_status(app, rows.error().message, true);
    return;
  }
  if (rows->empty()) {
    set_status(app, "The data file " + name + " has no rows", true);
    return;
  }
  // Kinds match rows by index, so both are replaced together, and only after the checks above have
  // passed.
  tab->data_rows = std::move(*rows);
  tab->data_kinds = std::move(kinds);
  tab->data_file = name;
  set_status(app, fmt::format("Data file {}: {} {}", name, tab->data_rows.size(),
                              tab->data_rows.size() == 1 ? "row" : "rows"));
}

void clear_runner_data_file(SelvorApp &app) {
  if (auto *tab = active_runner_tab(app)) {
    tab->data_rows.clear();
    tab->data_kinds.clear();
    tab->data_file.clear();
  }
}

} // namespace selvor::runner
