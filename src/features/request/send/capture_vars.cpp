#include "features/request/send/capture_vars.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/records/variable_rows.h"
#include "features/request/send/scope_scripts.h"
#include "features/request/send/send_scope.h"

namespace selvor::send {

namespace {

LibraryCollection *find_collection(SelvorApp &app, const std::optional<std::string> &id) {
  if (!id)
    return nullptr;
  for (auto &c : collections_mut(app))
    if (c.id == *id)
      return &c;
  return nullptr;
}

// The environment the send read its values from: the collection's chosen one, else the
// workspace's, else the globals.
std::vector<EnvVar> *environment_rows(SelvorApp &app, LibraryCollection *collection) {
  if (collection)
    if (auto id = selected_collection_environment(app, *collection))
      for (auto &e : collection->environments)
        if (e.id == *id)
          return &e.variables;
  if (app.active_environment_id)
    for (auto &e : app.environments)
      if (e.id == *app.active_environment_id)
        return &e.variables;
  return &app.globals;
}

// The innermost folder above the saved request.
std::vector<EnvVar> *folder_rows(LibraryCollection *collection,
                                 const std::optional<std::string> &saved_request_id) {
  if (!collection || !saved_request_id)
    return nullptr;
  auto path = folder_path_to_request(collection->items, *saved_request_id);
  if (!path || path->empty())
    return nullptr;
  auto *folder = find_folder_mut(collection->items, path->back()->id);
  return folder ? &folder->variables : nullptr;
}

} // namespace

bool capture_response_vars(SelvorApp &app, const std::string &tab_id,
                           const std::optional<std::string> &collection_id,
                           const std::optional<std::string> &saved_request_id,
                           const std::vector<VariableWrite> &writes) {
  if (writes.empty())
    return false;
  shell::RequestTab *tab = nullptr;
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == tab_id)
      tab = &t;
  bool changed = false;
  for (const auto &w : writes) {
    std::vector<EnvVar> *rows = nullptr;
    switch (w.target) {
    case VarTarget::request:
      rows = tab ? &tab->request.vars.pre_request : nullptr;
      break;
    case VarTarget::folder:
      rows = folder_rows(find_collection(app, collection_id), saved_request_id);
      break;
    case VarTarget::environment:
      rows = environment_rows(app, find_collection(app, collection_id));
      break;
    case VarTarget::collection:
      if (auto *c = find_collection(app, collection_id))
        rows = &c->variables;
      break;
    case VarTarget::global:
      rows = &app.globals;
      break;
    }
    if (!rows)
      continue;
    upsert_variable_row(*rows, w.name, w.value, std::nullopt);
    changed = true;
  }
  if (changed)
    app.save_needed = true;
  return changed;
}

} // namespace selvor::send
