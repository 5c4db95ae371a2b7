/*
 * Names and filters workspaces, and completes a switch to one loaded in the background. For a
 * switch, read_kept_responses adds stored responses and history marks to the loaded data, and
 * finish_workspace_switch puts the result into the app only if its token is still current.
 */
#include "app/workspaces.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/window_shell_services.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "features/history/history_entries.h"
#include "features/sidebar/collection_folder_prep.h"

#include <algorithm>

namespace selvor {
namespace {

// Stored names are compared as they are, untrimmed: a workspace someone named " Api" keeps
// its name and does not take "Api" from a new one.
bool taken(const std::vector<WorkspaceEntry> &list, std::string_view name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const WorkspaceEntry &w) { return iequals_ascii(w.name, name); });
}

} // namespace

// With "Api" and "api 2" in the list, typing " api " tries "api", then "api 2", and returns "api
// 3". The typed letter case is kept.
std::string unique_workspace_name(const std::vector<WorkspaceEntry> &workspaces,
                                  std::string_view typed) {
  std::string base(trim_unicode(typed));
  if (base.empty())
    base = "Workspace";
  if (!taken(workspaces, base))
    return base;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!taken(workspaces, candidate))
      return candidate;
  }
}

// Returns indexes into the given list in its order, so they hold only until that list changes.
std::vector<size_t> filter_workspaces_by_name(const std::vector<WorkspaceEntry> &workspaces,
                                              std::string_view query) {
  std::string q = unicode_lower(trim_unicode(query));
  std::vector<size_t> out;
  for (size_t i = 0; i < workspaces.size(); ++i)
    if (q.empty() || unicode_lower(workspaces[i].name).find(q) != std::string::npos)
      out.push_back(i);
  return out;
}

void read_kept_responses(CollectionStorageServices &storage, LoadedWorkspace &workspace) {
  ProfileTree &loaded = workspace.data;
  workspace.history_marks =
      storage::read_history_marks(storage, storage::history_kept_responses(loaded.history));
  for (const SessionTab &tab : loaded.session.tabs) {
    if (!tab.response_id)
      continue;
    const std::string &id = *tab.response_id;
    // Tabs can share a response id, and a second entry for it would repeat the storage read. An id
    // whose response cannot be read adds nothing.
    if (std::any_of(loaded.tab_responses.begin(), loaded.tab_responses.end(),
                    [&](const auto &r) { return r.first == id; }))
      continue;
    if (auto response = storage::stored_response_for_display(storage, id))
      loaded.tab_responses.emplace_back(id, std::move(*response));
  }
}

bool finish_workspace_switch(SelvorApp &app, const std::string &target, std::uint64_t token,
                             LoadedWorkspace loaded) {
  // If switch 5 starts while 4 is still loading, the result carrying token 4 is dropped here
  // before anything changes.
  if (app.workspace_switch_token != token || !app.workspace_switching)
    return false;
  app.workspace_switching = false;
  app.pending_workspace_id.reset();
  // Set before the data is applied and saved, so both steps already see the new workspace as the
  // active one.
  app.active_workspace_id = target;
  app.services.window_shell->apply_loaded_workspace(app, std::move(loaded.data));
  // Only `loaded.data` was moved from; the marks and problems are separate members and still hold
  // their values.
  storage::remember_history_marks(app, loaded.history_marks);
  app.services.storage->save_profile_tree(app);
  if (auto message = persistence::load_failures_message(loaded.problems)) {
    set_status(app, *message, true);
  } else {
    // Stays "Default" when the target is not in the list. Notices that are not failures follow the
    // name after a semicolon.
    std::string name = "Default";
    for (const auto &w : app.workspaces)
      if (w.id == target)
        name = w.name;
    const auto notice = sidebar::load_notices_message(app, loaded.problems);
    set_status(app, "Workspace: " + name + (notice ? "; " + *notice : std::string()));
  }
  return true;
}

} // namespace selvor
