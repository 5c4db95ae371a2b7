/*
 * Sets the selection of a single tier by id and leaves the other tier alone. An id is looked up
 * before anything is written, so an unknown one returns early with no change, status or save; an
 * absent id clears the selection.
 */
#include "features/environments/environment_selection.h"

#include "app/selvor_app.h"
#include "features/environments/environment_actions.h"

#include <algorithm>

namespace selvor::sidebar {

void select_workspace_environment(SelvorApp &app, const std::optional<std::string> &id) {
  const Environment *chosen = nullptr;
  if (id) {
    auto it = std::find_if(app.environments.begin(), app.environments.end(),
                           [&](const Environment &e) { return e.id == *id; });
    if (it == app.environments.end())
      return;
    chosen = &*it;
  }
  app.active_environment_id = id;
  set_status(app, chosen ? "Workspace environment: " + chosen->name
                         : std::string("No workspace environment selected"));
  save_profile(app);
}

void select_collection_environment(SelvorApp &app, const std::string &collection_id,
                                   const std::optional<std::string> &environment_id) {
  const auto &library = app.collections();
  auto known = std::find_if(library.begin(), library.end(),
                            [&](const LibraryCollection &c) { return c.id == collection_id; });
  // Returning here, and below for an unknown environment, keeps the library from being taken for
  // writing when nothing will change.
  if (known == library.end())
    return;
  std::optional<std::string> name;
  if (environment_id) {
    auto env =
        std::find_if(known->environments.begin(), known->environments.end(),
                     [&](const CollectionEnvironment &e) { return e.id == *environment_id; });
    if (env == known->environments.end())
      return;
    // Copied, because known points into the library as read, which collections_mut may replace
    // before the status text is built.
    name = env->name;
  }
  for (auto &c : collections_mut(app))
    if (c.id == collection_id) {
      c.selected_environment_id = environment_id;
      set_status(app, c.name + (name ? ": " + *name : std::string(": no environment selected")));
      break;
    }
  save_profile(app);
}

} // namespace selvor::sidebar
