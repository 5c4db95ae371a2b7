#pragma once

#include "domain/records/variables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace selvor {

// One environment in memory: a collection's or the workspace's (the global tier).
struct Environment {
  std::string id;
  std::string name;
  std::vector<EnvVar> variables;
  // Sort key with `id` when environments are read from a folder.
  std::int64_t order = 0;

  bool operator==(const Environment &) const = default;
};

} // namespace selvor
