#include "domain/exchange/variable_scopes_from_context.h"

#include <set>

namespace selvor {

OrderedStringMap build_layer_map(const std::vector<EnvVar> &rows, VarTier tier,
                                 VariableKinds &kinds) {
  OrderedStringMap map;
  std::set<std::string, std::less<>> local_names;
  for (const EnvVar &row : rows) {
    if (!row.enabled || row.key.empty())
      continue;
    if (map.contains(row.key)) {
      if (local_names.contains(row.key) || !row.local)
        continue;
      local_names.insert(row.key);
    } else if (row.local) {
      local_names.insert(row.key);
    }
    map.set(row.key, row.value);
    if (row.kind)
      kinds[{tier, row.key}] = *row.kind;
    else
      kinds.erase({tier, row.key});
  }
  return map;
}

VariableScopes variable_scopes_from_context(const VariableContext &context) {
  VariableScopes scopes;
  // Two selections, not one: the collection's environment and the global one both fill the
  // environment tier, the collection's names first. When neither resolves the tier is an
  // empty store of its own, never the globals: the peers' runners keep the two apart.
  const Environment *selected[] = {
      selected_environment(context.collection_environments,
                           context.selected_collection_environment),
      selected_environment(context.global_environments, context.selected_global_environment),
  };
  for (const Environment *environment : selected) {
    if (!environment)
      continue;
    VariableKinds own;
    OrderedStringMap map = build_layer_map(environment->variables, VarTier::environment, own);
    for (const auto &[name, value] : map.entries()) {
      if (scopes.environment.contains(name))
        continue; // the collection environment's value stays
      scopes.environment.set(name, value);
      if (auto kind = own.find({VarTier::environment, name}); kind != own.end())
        scopes.declared_kinds[kind->first] = kind->second;
    }
  }
  scopes.request =
      build_layer_map(context.request_variables, VarTier::request, scopes.declared_kinds);
  scopes.run = scopes.request;
  scopes.folder = build_layer_map(context.folder_variables, VarTier::folder, scopes.declared_kinds);
  scopes.collection =
      build_layer_map(context.collection_variables, VarTier::collection, scopes.declared_kinds);
  scopes.global =
      build_layer_map(context.globals.variables, VarTier::global, scopes.declared_kinds);
  return scopes;
}

} // namespace selvor
