/*
 * Picks the tier a scope's reads and writes land in, and guards the shared store. snapshot hands
 * out the current value under the lock, and update replaces it with a changed copy, so a snapshot
 * already taken stays as it was while later ones see the change.
 */
#include "domain/records/variable_scopes.h"

namespace selvor {

VarTier VariableScopes::resolve(VarTarget scope) const {
  switch (scope) {
  case VarTarget::request:
    return VarTier::request;
  case VarTarget::folder:
    if (!folder_upward)
      return VarTier::folder;
    // The collection tier may itself be redirected: with both flags set, folder ends in global.
    return collection_to_global ? VarTier::global : VarTier::collection;
  case VarTarget::environment:
    return environment_to_global ? VarTier::global : VarTier::environment;
  case VarTarget::collection:
    return collection_to_global ? VarTier::global : VarTier::collection;
  case VarTarget::global:
    break;
  }
  return VarTier::global;
}

OrderedStringMap &VariableScopes::tier(VarTier code) {
  // Casting const away is valid here because this overload runs on a non-const object.
  return const_cast<OrderedStringMap &>(std::as_const(*this).tier(code));
}

const OrderedStringMap &VariableScopes::tier(VarTier code) const {
  switch (code) {
  case VarTier::request:
    return request;
  case VarTier::folder:
    return folder;
  case VarTier::environment:
    return environment;
  case VarTier::collection:
    return collection;
  case VarTier::global:
    break;
  }
  return global;
}

VariableStore::VariableStore() : current_(std::make_shared<const VariableScopes>()) {}

std::shared_ptr<const VariableScopes> VariableStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void VariableStore::update(const std::function<void(VariableScopes &)> &change) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<VariableScopes>(clone_variable_scopes(*current_));
  // Runs with the mutex held, so it must not call snapshot or update on this store; if it throws,
  // current_ keeps the old value.
  change(*next);
  current_ = std::move(next);
}

std::shared_ptr<VariableStore> new_variable_scopes() { return std::make_shared<VariableStore>(); }

} // namespace selvor
