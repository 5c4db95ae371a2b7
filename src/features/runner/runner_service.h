/*
 * Declares the runner's side of the service interface, through which the shell and the list rows
 * reach runner tabs without knowing the functions behind them. Apart from the run order trees it
 * holds no state: tabs, selections and runs live in the app passed to each call.
 */
#pragma once

#include "features/runner/collection_runner_services.h"

#include <array>
#include <memory>

namespace selvor::runner {

// The collection runner behind the application core: runner tabs, selection, runs.
class CollectionRunner : public CollectionRunnerServices {
public:
  bool runner_tab_shown(const SelvorApp &app) override;
  void close_runner_tab(SelvorApp &app) override;
  void close_runner_tab(SelvorApp &app, const std::string &runner_id) override;
  void activate_runner_tab(SelvorApp &app, const std::string &runner_id) override;
  void open_runner_tab(SelvorApp &app, const std::string &collection_id,
                       const std::optional<std::string> &folder_id) override;
  std::string runner_tab_label(const SelvorApp &app, const std::string &runner_id) override;
  // A tree still held by a caller is not refilled, so it stays as it was for as long as the
  // pointer is kept. Fetch it again to see changes.
  std::shared_ptr<const RunnerTree> runner_tree_rows(const SelvorApp &app) override;
  // Gives the ticked requests of the active tab, worked out anew on each call.
  std::set<std::string> selected_runner_requests(const SelvorApp &app) override;
  void set_selected_runner_requests(SelvorApp &app, std::set<std::string> ids) override;
  void toggle_runner_request_selected(SelvorApp &app, const std::string &id) override;
  void toggle_runner_folder_selected(SelvorApp &app, const std::string &id) override;
  void toggle_runner_folder_expanded(SelvorApp &app, const std::string &id) override;
  void open_runner_request_tab(SelvorApp &app, const std::string &id) override;
  void show_runner_results(SelvorApp &app, std::uint8_t filter) override;

private:
  // Two trees, so one is free while the last frame's list still holds the other.
  std::array<std::shared_ptr<RunnerTree>, 2> order_rows_;
};

} // namespace selvor::runner
