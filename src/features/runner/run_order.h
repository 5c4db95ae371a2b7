#pragma once

#include "base/error.h"
#include "domain/records/library_collection.h"
#include "features/runner/collection_runner_services.h"

#include <expected>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

// One planned request of a run.
struct RunnerItem {
  // Folder names between the run's target and the request, outermost first.
  std::vector<std::string> folder_path;
  RequestItem request;
};

// Iteration and request id of a finished result, for a resume.
using CompletedKey = std::pair<std::size_t, std::string>;

struct RunnerPlan {
  std::string label;
  std::vector<RunnerItem> items;
};

using IdSet = std::unordered_set<std::string>;

// The label and the selected requests below the target in run order; "Folder not found".
std::expected<RunnerPlan, Error> plan_runner_items(const LibraryCollection &collection,
                                                   const std::optional<std::string> &folder,
                                                   const IdSet &deselected,
                                                   const IdSet *completed = nullptr);

// Every request below the active runner tab's target in run order, selected or not.
std::vector<const RequestItem *> runner_scope_requests(const SelvorApp &app);
// The run-order rows of the active runner tab, written over `tree`, whose storage is reused.
void runner_order_rows(const SelvorApp &app, RunnerTree &tree);
inline RunnerTree runner_order_rows(const SelvorApp &app) {
  RunnerTree tree;
  runner_order_rows(app, tree);
  return tree;
}

void select_all_requests(SelvorApp &app);
void deselect_all_requests(SelvorApp &app);
void toggle_request_selection(SelvorApp &app, const std::string &request_id);
void toggle_folder_selection(SelvorApp &app, const std::string &folder_id);
void toggle_folder_collapsed(SelvorApp &app, const std::string &folder_id);
void expand_all_folders(SelvorApp &app);
void collapse_all_folders(SelvorApp &app);

} // namespace selvor::runner
