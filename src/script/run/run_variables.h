#pragma once

#include "domain/records/variable_scopes.h"
#include "script/run/run_setup.h"
#include "script/run/run_state.h"
#include "scrivel/types/dynamic.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace selvor::script {

using StoredVar = std::pair<std::string, VarType>;

VarTier effective_scope(const VariableScopes &store, std::uint8_t scope);
VarType variable_change_kind(const VariableScopes &store, VarTier tier, std::string_view name);
void set_variable_kind(VariableScopes &store, VarTier tier, const std::string &name, VarType t);
void remove_name(OrderedStringMap &map, std::string_view name);

void apply_var_change_log(VariableScopes &store, const VariableChangeLog &log);
// A tier read that sees this run's writes first.
std::optional<StoredVar> var_log_lookup(ScriptRunContext &ctx, const VariableScopes &store,
                                        std::uint8_t scope, std::string_view name);
// What get_var and {{name}} see: run variables, then the tiers with the log applied.
std::optional<StoredVar> run_var_lookup(ScriptRunContext &ctx, const VariableScopes &store,
                                        std::string_view name);
// js: a JavaScript script's value (undefined stays undefined).
void locked_var_set(ScriptRunContext &ctx, std::string_view name, const scrivel::Dynamic &value,
                    bool js = false);
std::vector<std::tuple<std::string, std::string, VarType>>
local_vars_map(ScriptRunContext &ctx, const VariableScopes &store);
// request_only: the request tier and the script's own variables alone.
scrivel::Dynamic merged_vars_view(ScriptRunContext &ctx, const VariableScopes &store,
                                  bool request_only = false, bool js = false);
// js: a null value reads as JavaScript's null, kept in the map.
scrivel::Dynamic tier_vars_view(ScriptRunContext &ctx, const VariableScopes &store,
                                std::uint8_t scope, bool js = false);

std::string expand_var_tokens(std::string_view text, ScriptRunContext &ctx,
                              const ScriptRunSetup &setup);
scrivel::Dynamic expand_value_tokens(const scrivel::Dynamic &v, ScriptRunContext &ctx,
                                     const ScriptRunSetup &setup);

// After a script: the log and the run variables written into a copy of the store.
std::shared_ptr<const VariableScopes> apply_script_var_changes(
    const std::shared_ptr<const VariableScopes> &store, const OrderedStringMap &locals,
    const std::map<std::string, VarType, std::less<>> &local_types, const VariableChangeLog &log);

} // namespace selvor::script
