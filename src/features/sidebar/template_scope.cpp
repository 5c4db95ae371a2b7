/*
 * Copies the app's globals and environments into a fresh context, gathers the active collection's
 * data into one optional layer, then passes both with the active tab's own rows to
 * load_request_variable_scope.
 */
#include "features/sidebar/template_scope.h"

#include "app/selvor_app.h"
#include "domain/template/template.h"
#include "features/environments/environments.h"
#include "shell/tabs.h"

namespace selvor::sidebar {

VariableContext template_variable_scope(const SelvorApp &app, const CapturedTime &now) {
  VariableContext context;
  context.global_environments = app.environments;
  context.globals.id = globals_environment_id;
  context.globals.name = "Globals";
  context.globals.variables = app.globals;
  context.selected_global_environment = app.active_environment_id;

  const auto &tab = shell::active_request_tab(app.shell);
  std::optional<CollectionVariableLayer> layer;
  if (const LibraryCollection *c = active_collection(app)) {
    layer.emplace();
    layer->collection_variables = c->variables;
    for (const auto &e : c->environments)
      layer->collection_environments.push_back({e.id, e.name, e.variables, e.order});
    layer->selected_collection_environment = c->selected_environment_id;
    // Folder boundaries are lost here and only the chain's order remains: a first folder with two
    // rows and a second with three give five rows, the first folder's two in front.
    for (auto [collection, folder] : active_request_folder_chain(app))
      layer->folder_variables.insert(layer->folder_variables.end(), folder->variables.begin(),
                                     folder->variables.end());
  }
  // Without an active collection the layer is null, but the tab's rows are still passed.
  load_request_variable_scope(context, layer ? &*layer : nullptr, tab.request.vars.pre_request,
                              now);
  return context;
}

} // namespace selvor::sidebar
