#pragma once

#include <cstdint>
#include <string>

namespace selvor::shell {

// The delete that waits for its confirmation: an environment (by name) or a workspace.
struct PendingDelete {
  enum class Kind : std::uint8_t { environment, workspace };
  Kind kind = Kind::workspace;
  std::string id; // the workspace's id; empty for an environment
  std::string name;
  friend bool operator==(const PendingDelete &, const PendingDelete &) = default;
};

} // namespace selvor::shell
