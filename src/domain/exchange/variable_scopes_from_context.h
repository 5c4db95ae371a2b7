#pragma once

#include "domain/records/variable_scopes.h"
#include "domain/template/variable_context.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace selvor {

using VariableKinds = std::map<std::pair<VarTier, std::string>, EnvVarKind>;

// One layer's map: the winning row of each name (a later local row overrides a shared
// first row), in the order names first appear. Records the layer's non-text kinds.
OrderedStringMap build_layer_map(const std::vector<EnvVar> &rows, VarTier tier,
                                 VariableKinds &kinds);

// The variable store of a send or run, first filled from the request's layers. The caller
// sets the collection and folder flags.
VariableScopes variable_scopes_from_context(const VariableContext &context);

} // namespace selvor
