#include "features/runner/run_variables.h"

#include <algorithm>

namespace selvor::runner {

namespace {

std::optional<EnvVarKind> kind_of(const VariableScopes &s, VarTier tier, const std::string &name) {
  auto it = s.declared_kinds.find({tier, name});
  return it == s.declared_kinds.end() ? std::nullopt : std::optional<EnvVarKind>(it->second);
}

EnvVar *row_named(std::vector<EnvVar> &rows, std::string_view name) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const EnvVar &r) { return r.key == name; });
  return it == rows.end() ? nullptr : &*it;
}

void put_row(std::vector<EnvVar> &rows, const std::string &name, std::string value,
             std::optional<EnvVarKind> kind) {
  if (EnvVar *row = row_named(rows, name)) {
    row->value = std::move(value);
    row->kind = kind;
    return;
  }
  EnvVar row;
  row.key = name;
  row.value = std::move(value);
  row.kind = kind;
  rows.push_back(std::move(row));
}

} // namespace

bool RunVariables::no_environment(const VariableContext &v) {
  return !selected_environment(v.collection_environments, v.selected_collection_environment) &&
         !selected_environment(v.global_environments, v.selected_global_environment);
}

void RunVariables::add_rows(VariableContext &variables, bool no_environment) const {
  // First: the first row of a name wins, so the run's own hide the request's rows and its data.
  if (!locals_.empty())
    variables.request_variables.insert(variables.request_variables.begin(), locals_.begin(),
                                       locals_.end());
  if (no_environment && !environment_.empty()) {
    variables.collection_environments.push_back(Environment{"", "", environment_, 0});
    variables.selected_collection_environment = "";
  }
}

void RunVariables::add_types(VariableScopes &scopes) const {
  if (!last_)
    return;
  for (const auto &[key, kind] : last_->declared_kinds) {
    const auto &[tier, name] = key;
    // A row declared text keeps its declaration through a script's write (the write keeps
    // the row's kind), yet the value a script gave it another kind keeps that one.
    auto declared = scopes.declared_kinds.find(key);
    if (tier == VarTier::request ||
        (declared != scopes.declared_kinds.end() && declared->second != EnvVarKind::text))
      continue;
    const std::string *now = scopes.tier(tier).find(name);
    const std::string *then = last_->tier(tier).find(name);
    if (now && then && *now == *then)
      scopes.declared_kinds[key] = kind;
  }
}

std::shared_ptr<const VariableScopes> RunVariables::final_store() const {
  if (!last_)
    return nullptr;
  auto out = std::make_shared<VariableScopes>(*last_);
  out->run = OrderedStringMap{};
  std::erase_if(out->declared_kinds,
                [](const auto &e) { return e.first.first == VarTier::request; });
  for (const EnvVar &r : locals_) {
    out->run.set(r.key, r.value);
    if (r.kind)
      out->declared_kinds.emplace(std::pair{VarTier::request, r.key}, *r.kind);
  }
  return out;
}

void RunVariables::keep(const std::shared_ptr<const VariableScopes> &start,
                        const std::shared_ptr<const VariableScopes> &end,
                        const std::vector<VariableWrite> &writes,
                        const std::vector<std::string> &locals_set, bool no_environment) {
  if (!end)
    return;
  last_ = end;
  // The scripts' own variables: what they set or changed, and what the run carried in. A
  // script's set counts even when it gives the value the request's own row held: the row
  // ends with the request, the set stays for the rest of the run.
  std::erase_if(locals_, [&](const EnvVar &r) { return !end->run.contains(r.key); });
  for (const auto &[name, value] : end->run.entries()) {
    const auto kind = kind_of(*end, VarTier::request, name);
    const std::string *before = start ? start->run.find(name) : nullptr;
    const bool set = std::find(locals_set.begin(), locals_set.end(), name) != locals_set.end();
    const bool changed =
        set || !before || *before != value || kind != kind_of(*start, VarTier::request, name);
    if (changed || row_named(locals_, name))
      put_row(locals_, name, value, kind);
  }
  if (!no_environment)
    return;
  for (const VariableWrite &w : writes) {
    if (w.capture || w.target != VarTarget::environment)
      continue;
    if (w.remove && w.name == "*")
      environment_.clear();
    else if (w.remove)
      std::erase_if(environment_, [&](const EnvVar &r) { return r.key == w.name; });
    else if (const std::string *v = end->environment.find(w.name); v && *v == w.value)
      put_row(environment_, w.name, w.value, kind_of(*end, VarTier::environment, w.name));
    else
      put_row(environment_, w.name, w.value, std::nullopt);
  }
}

} // namespace selvor::runner
