/*
 * Tells whether an environment id is known in either tier and which environment applies to the
 * active request tab. Both answers come from reading the app's state and change nothing.
 */
#include "features/environments/environment_lookup.h"

#include "app/selvor_app.h"

#include <algorithm>

namespace selvor {
namespace {

// Goes by the request tab alone, whereas sidebar::active_collection lets a runner tab in front
// decide. Null when the tab is missing, has no collection, or names one the library lacks.
const LibraryCollection *active_tab_collection(const SelvorApp &app) {
  const auto &tabs = app.shell.tabs.request_tabs;
  auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const shell::RequestTab &t) {
    return t.id == app.shell.tabs.active_request_tab_id;
  });
  if (tab == tabs.end() || !tab->collection_id)
    return nullptr;
  for (const auto &c : app.collections())
    if (c.id == *tab->collection_id)
      return &c;
  return nullptr;
}

} // namespace

bool environment_exists(const SelvorApp &app, const std::string &id) {
  if (id == "__globals__")
    return true;
  for (const auto &e : app.environments)
    if (e.id == id)
      return true;
  for (const auto &c : app.collections())
    for (const auto &e : c.environments)
      if (e.id == id)
        return true;
  return false;
}

// The selected id is returned as stored, without looking it up; environment_exists answers that
// question.
std::optional<std::string> environment_in_force(const SelvorApp &app) {
  const LibraryCollection *collection = active_tab_collection(app);
  if (collection && collection->selected_environment_id)
    return collection->selected_environment_id;
  if (!app.environments.empty())
    return app.environments.front().id;
  if (collection && !collection->environments.empty())
    return collection->environments.front().id;
  return std::nullopt;
}

} // namespace selvor
