/*
 * Puts the runner's free functions behind the interface the application core calls. Most methods
 * only forward; the work done here is lending out the run order and translating the selection. A
 * tab stores the requests left out, while callers deal in the requests ticked, so reading and
 * writing the selection both take the complement over the active tab's scope. Without an active
 * tab the selection reads as empty and writes do nothing.
 */
#include "features/runner/runner_service.h"

#include "app/selvor_app.h"
#include "features/runner/run_order.h"
#include "features/runner/run_results.h"
#include "features/runner/runner_open.h"
#include "features/runner/runner_tabs.h"

#include <algorithm>

namespace selvor::runner {

bool CollectionRunner::runner_tab_shown(const SelvorApp &app) {
  return active_runner_tab(app) != nullptr;
}

void CollectionRunner::close_runner_tab(SelvorApp &app) { close_active_runner_tab(app); }

void CollectionRunner::close_runner_tab(SelvorApp &app, const std::string &runner_id) {
  runner::close_runner_tab(app, runner_id);
}

// Settles the focus and nothing more, so the id is not needed. Calling the free
// activate_runner_tab here would ask the shell to activate the tab all over again.
void CollectionRunner::activate_runner_tab(SelvorApp &app, const std::string &) {
  settle_runner_activation(app);
}

void CollectionRunner::open_runner_tab(SelvorApp &app, const std::string &collection_id,
                                       const std::optional<std::string> &folder_id) {
  runner::open_runner_tab(app, collection_id, folder_id);
}

std::string CollectionRunner::runner_tab_label(const SelvorApp &app, const std::string &id) {
  const auto *tab = find_runner_tab(app, id);
  return tab ? runner_strip_title(app, *tab) : "Missing collection";
}

std::shared_ptr<const RunnerTree> CollectionRunner::runner_tree_rows(const SelvorApp &app) {
  // A use count of 1 means only this array holds the tree, so it can be refilled without changing
  // rows still being drawn. An empty slot counts 0 and is not picked here.
  auto free = std::ranges::find_if(order_rows_, [](const auto &t) { return t.use_count() == 1; });
  if (free == order_rows_.end()) {
    // None yet, or both still drawn: a new one, and whoever draws the one it replaces keeps it.
    free = order_rows_[0] ? order_rows_.begin() + 1 : order_rows_.begin();
    *free = std::make_shared<RunnerTree>();
  }
  runner_order_rows(app, **free);
  return *free;
}

std::set<std::string> CollectionRunner::selected_runner_requests(const SelvorApp &app) {
  std::set<std::string> out;
  const auto *tab = active_runner_tab(app);
  if (!tab)
    return out;
  for (const auto *r : runner_scope_requests(app))
    if (!tab->deselected.contains(r->id))
      out.insert(r->id);
  return out;
}

void CollectionRunner::set_selected_runner_requests(SelvorApp &app, std::set<std::string> ids) {
  auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  // Rebuilt from scratch: with a, b and c in scope and a, c and x passed in, only b is left out.
  // The unknown x is dropped.
  tab->deselected.clear();
  for (const auto *r : runner_scope_requests(app))
    if (!ids.contains(r->id))
      tab->deselected.insert(r->id);
}

void CollectionRunner::toggle_runner_request_selected(SelvorApp &app, const std::string &id) {
  toggle_request_selection(app, id);
}

void CollectionRunner::toggle_runner_folder_selected(SelvorApp &app, const std::string &id) {
  toggle_folder_selection(app, id);
}

void CollectionRunner::toggle_runner_folder_expanded(SelvorApp &app, const std::string &id) {
  toggle_folder_collapsed(app, id);
}

void CollectionRunner::open_runner_request_tab(SelvorApp &app, const std::string &id) {
  open_runner_request(app, id);
}

void CollectionRunner::show_runner_results(SelvorApp &app, std::uint8_t filter) {
  auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  tab->show_results = true;
  choose_result_filter(app, filter);
}

} // namespace selvor::runner
