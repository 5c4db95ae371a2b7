/*
 * Gathers from the application's state the variables a tab's templates expand with, and the labels
 * for its environments and its request. The functions build on one another: the tab's collection
 * is found first, then its selected environment, then the context, with expansion last. The
 * application is only read, and a lookup that finds nothing leaves its layer empty.
 */
#include "features/request/send/send_scope.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/template/template.h"
#include "features/request/send/scope_scripts.h"

#include <ranges>

namespace selvor::send {

std::optional<std::string> selected_collection_environment(const SelvorApp &app,
                                                           const LibraryCollection &c) {
  // The collection's own choice; a choice read from the session waits here only until the
  // collection has loaded.
  if (c.selected_environment_id)
    return c.selected_environment_id;
  if (auto it = app.collection_environment_ids.find(c.id);
      it != app.collection_environment_ids.end())
    return it->second;
  return std::nullopt;
}

// Null both for a tab without a collection id and for an id that matches no listed collection. The
// pointer refers into the application's collections, so don't keep it across a change to them.
const LibraryCollection *tab_collection(const SelvorApp &app, const shell::RequestTab &tab) {
  if (!tab.collection_id)
    return nullptr;
  for (const auto &c : app.collections())
    if (c.id == *tab.collection_id)
      return &c;
  return nullptr;
}

VariableContext request_variable_context(const SelvorApp &app, const shell::RequestTab &tab) {
  // Stays empty without a collection or a saved request; the context then has no folder variables.
  std::optional<FolderPath> path;
  if (const auto *c = tab_collection(app, tab); c && tab.saved_request_id)
    path = folder_path_to_request(c->items, *tab.saved_request_id);
  return request_variable_context(app, tab, path);
}

VariableContext request_variable_context(const SelvorApp &app, const shell::RequestTab &tab,
                                         const std::optional<FolderPath> &path) {
  VariableContext ctx;
  ctx.global_environments = app.environments;
  ctx.selected_global_environment = app.active_environment_id;
  ctx.globals.variables = app.globals;
  ctx.request_variables = tab.request.vars.pre_request;
  // Without a collection, only the workspace environments, the globals and the tab's own rows are
  // filled.
  if (const auto *c = tab_collection(app, tab)) {
    ctx.collection_variables = c->variables;
    for (const auto &e : c->environments)
      ctx.collection_environments.push_back(Environment{e.id, e.name, e.variables, e.order});
    ctx.selected_collection_environment = selected_collection_environment(app, *c);
    // The path runs from the outermost folder inwards, so it is walked backwards: for a request in
    // B inside A, B's rows come before A's. Its folders must belong to this same collection.
    if (tab.saved_request_id && path)
      for (const auto *folder : std::views::reverse(*path))
        ctx.folder_variables.insert(ctx.folder_variables.end(), folder->variables.begin(),
                                    folder->variables.end());
  }
  return ctx;
}

VariableContext request_expansion_context(const SelvorApp &app, const shell::RequestTab &tab) {
  VariableContext ctx = request_variable_context(app, tab);
  // One captured time serves the whole expansion.
  expand_request_layers(ctx, CapturedTime::now());
  return ctx;
}

// The collection's environment is named first, as in "Dev · Staging". An id that matches no
// environment adds no name, so alone it still gives "No environment".
std::string environment_status_label(const SelvorApp &app, const shell::RequestTab &tab) {
  std::vector<std::string> names;
  if (const auto *c = tab_collection(app, tab))
    if (auto id = selected_collection_environment(app, *c))
      for (const auto &e : c->environments)
        if (e.id == *id)
          names.push_back(e.name);
  if (app.active_environment_id)
    for (const auto &e : app.environments)
      if (e.id == *app.active_environment_id)
        names.push_back(e.name);
  if (names.empty())
    return "No environment";
  std::string label = names[0];
  for (std::size_t i = 1; i < names.size(); ++i)
    label += " · " + names[i];
  return label;
}

std::string request_label(const SelvorApp &app, const shell::RequestTab &tab) {
  if (const auto *c = tab_collection(app, tab); c && tab.saved_request_id)
    if (const auto *item = find_request_in_tree(c->items, *tab.saved_request_id))
      return item->name;
  // Also reached when the saved request is not found in the collection's tree; the URL is given as
  // typed, with its templates unexpanded.
  return tab.request.url;
}

} // namespace selvor::send
