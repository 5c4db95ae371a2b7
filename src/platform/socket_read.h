#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace selvor::platform {

// What one wait and read on a connected socket came to.
struct SocketRead {
  enum class Kind { data, nothing_yet, closed, failed };
  Kind kind = Kind::nothing_yet;
  std::size_t bytes = 0;
};

// Waits at most `wait_ms` for `socket` to have bytes, then reads what there is, at most
// `room.size()`, into `room`: `nothing_yet` when none came in the wait.
SocketRead read_socket(std::intptr_t socket, std::span<char> room, int wait_ms);

} // namespace selvor::platform
