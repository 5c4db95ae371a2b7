/*
 * Opens a saved request in a new tab beside the active runner tab. The two row actions choose a
 * response, from the last matching result or from one given result, and hand it to the shared
 * function. That one finds the request, works out the place in the strip and shifts later runner
 * tabs to match.
 */
#include "features/runner/runner_open.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "features/runner/run_results.h"
#include "features/runner/runner_tabs.h"
#include "shell/tabs.h"

#include <algorithm>
#include <ranges>

namespace selvor::runner {

void open_runner_request_tab(SelvorApp &app, const std::string &request_id,
                             std::optional<ResponseRecord> response) {
  auto *runner = active_runner_tab(app);
  const LibraryCollection *collection =
      runner ? find_collection(app, runner->collection_id) : nullptr;
  const RequestItem *item =
      collection ? find_request_in_tree(collection->items, request_id) : nullptr;
  if (!runner || !item)
    return;
  auto &tabs = app.shell.tabs;
  // With strip_index 2 the search starts at 2; a tab opened earlier and now at index 3 moves it to
  // 4. Ids of closed tabs match nothing.
  std::size_t position = std::min<std::size_t>(runner->strip_index, tabs.request_tabs.size());
  for (const auto &id : runner->opened_request_tab_ids)
    for (std::size_t i = 0; i < tabs.request_tabs.size(); ++i)
      if (tabs.request_tabs[i].id == id)
        position = std::max(position, i + 1);
  // Read out now, so nothing below needs `runner` once the tab lists change.
  const std::string runner_id = runner->id;
  const std::uint64_t runner_slot = runner->strip_index;

  shell::new_request_tab(app.shell);
  // Relies on the new tab being the last one: it is taken off the back and inserted at `position`.
  shell::RequestTab tab = std::move(tabs.request_tabs.back());
  tabs.request_tabs.pop_back();
  tab.request = item->request;
  tab.opened_with = item->request;
  tab.collection_id = collection->id;
  tab.saved_request_id = item->id;
  tab.last_response = std::move(response);
  const std::string id = tab.id;
  tabs.request_tabs.insert(tabs.request_tabs.begin() + static_cast<std::ptrdiff_t>(position),
                           std::move(tab));
  // With the runner at 1 and the insert at 2, a runner tab at 3 moves to 4.
  for (auto &other : tabs.runner_tabs) {
    if (other.id == runner_id)
      other.opened_request_tab_ids.push_back(id);
    else if (other.strip_index > runner_slot && other.strip_index >= position)
      ++other.strip_index;
  }
  shell::activate_request_tab(app.shell, id);
}

void open_runner_request(SelvorApp &app, const std::string &request_id) {
  // After a run the request opens with what it last answered in that run.
  std::optional<ResponseRecord> response;
  if (const auto *runner = active_runner_tab(app); runner && runner->run) {
    // Searched from the back, so the latest of several iterations wins.
    for (const auto &result : std::views::reverse(runner->run->results))
      if (result.request_id == request_id) {
        response = result_response_summary(result);
        break;
      }
  }
  open_runner_request_tab(app, request_id, std::move(response));
}

void open_runner_result(SelvorApp &app, std::size_t index) {
  const auto *runner = active_runner_tab(app);
  if (!runner || !runner->run || index >= runner->run->results.size())
    return;
  const auto &result = runner->run->results[index];
  open_runner_request_tab(app, result.request_id, result_response_summary(result));
}

} // namespace selvor::runner
