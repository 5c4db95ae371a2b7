#pragma once

#include "domain/records/ordered_string_map.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace selvor {

// Tier codes: the numbers of VarTarget.
using VarTier = VarTarget;

// The variable store of one send or run.
struct VariableScopes {
  OrderedStringMap request;
  OrderedStringMap folder;
  OrderedStringMap environment;
  OrderedStringMap collection;
  OrderedStringMap global;
  // Starts as a copy of `request`; script writes go into both.
  OrderedStringMap run;
  // Ordered by tier, then by name in byte order. No entry: plain text.
  std::map<std::pair<VarTier, std::string>, EnvVarKind> declared_kinds;
  // Reads and writes aimed at the environment tier go to the global tier.
  bool environment_to_global = false;
  // Reads and writes aimed at the collection tier go to the global tier.
  bool collection_to_global = false;
  // Reads and writes aimed at the folder tier go to the collection tier (or global).
  bool folder_upward = false;

  // The tier a scope named by a script lands in, after the three flags.
  VarTier resolve(VarTarget scope) const;
  OrderedStringMap &tier(VarTier tier);
  const OrderedStringMap &tier(VarTier tier) const;

  bool operator==(const VariableScopes &) const = default;
};

inline VariableScopes clone_variable_scopes(const VariableScopes &scopes) { return scopes; }

// The shared, copy-on-write handle of a send's or run's store. Readers keep the snapshot they
// took; a writer copies the current value, changes the copy and installs it.
class VariableStore {
public:
  VariableStore();

  std::shared_ptr<const VariableScopes> snapshot() const;
  void update(const std::function<void(VariableScopes &)> &change);

private:
  mutable std::mutex mutex_;
  std::shared_ptr<const VariableScopes> current_;
};

// A new store with six empty maps, no declared kinds and all flags off.
std::shared_ptr<VariableStore> new_variable_scopes();

} // namespace selvor
