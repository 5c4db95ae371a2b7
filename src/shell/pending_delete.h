#pragma once

#include <cstdint>
#include <string>

namespace selvor::shell {

// The delete that waits for its confirmation: an environment or a workspace, by id.
struct PendingDelete {
  enum class Kind : std::uint8_t { environment, workspace };
  Kind kind = Kind::workspace;
  std::string id;
  std::string name;
  friend bool operator==(const PendingDelete &, const PendingDelete &) = default;
};

} // namespace selvor::shell
