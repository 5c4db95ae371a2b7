#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// One folder or request of a runner tab's tree, as its request-selection list shows it.
struct RunnerTreeRow {
  // The request's place in the run order, from 0.
  std::optional<std::size_t> run_position;
  std::string id;
  std::string name;
  std::optional<std::string> method;
  std::size_t depth = 0;
  // [start, end) of the tree's request ids: a folder's requests, or the request itself.
  std::size_t range_start = 0;
  std::size_t range_end = 0;
  std::size_t child_count = 0;
  bool folder = false;
  bool expanded = false;
};

// The active runner tab's tree: rows in display order and the request ids the ranges index.
struct RunnerTree {
  std::vector<RunnerTreeRow> rows;
  std::vector<std::string> request_ids;
  bool has_folders = false;
  // At least one folder row is open.
  bool any_expanded = false;
};

// What the application core needs of the collection runner.
class CollectionRunnerServices {
public:
  virtual ~CollectionRunnerServices() = default;
  virtual bool runner_tab_shown(const SelvorApp &app) = 0;
  virtual void close_runner_tab(SelvorApp &app) = 0;
  // Closes the runner tab `runner_id`; the active page moves only when it was that tab.
  virtual void close_runner_tab(SelvorApp &app, const std::string &runner_id) = 0;
  // Shows the runner tab `runner_id` in the main area, in place of any page.
  virtual void activate_runner_tab(SelvorApp &app, const std::string &runner_id) = 0;
  // Activates the runner tab of the collection and folder, opening one when there is none;
  // "Collection not found" when the collection is gone.
  virtual void open_runner_tab(SelvorApp &app, const std::string &collection_id,
                               const std::optional<std::string> &folder_id) = 0;

  // The collection's name, "collection / folder", or "Missing collection".
  virtual std::string runner_tab_label(const SelvorApp &, const std::string &runner_id) {
    (void)runner_id;
    return "Missing collection";
  }
  // The active runner tab's request selection: every request of its tree it does not leave out,
  // so an empty set means none is ticked.
  // The run order's rows, drawn every frame: a frame's list shares them with the runner, which
  // fills them again in place once no frame holds them.
  virtual std::shared_ptr<const RunnerTree> runner_tree_rows(const SelvorApp &) {
    return std::make_shared<const RunnerTree>();
  }
  virtual std::set<std::string> selected_runner_requests(const SelvorApp &) { return {}; }
  // By value: the runner keeps it. NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual void set_selected_runner_requests(SelvorApp &, std::set<std::string> ids) { (void)ids; }
  virtual void toggle_runner_request_selected(SelvorApp &, const std::string &id) { (void)id; }
  virtual void toggle_runner_folder_selected(SelvorApp &, const std::string &id) { (void)id; }
  virtual void toggle_runner_folder_expanded(SelvorApp &, const std::string &id) { (void)id; }
  // Opens a request of the runner's tree in a request tab.
  virtual void open_runner_request_tab(SelvorApp &, const std::string &id) { (void)id; }
  // The active runner tab shows its results under `filter` (0 all, 1 passed, 2 failed,
  // 3 skipped), its list back at the top; nothing without an active runner tab.
  virtual void show_runner_results(SelvorApp &, std::uint8_t filter) { (void)filter; }
};

} // namespace selvor
