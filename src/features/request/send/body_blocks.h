#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace selvor::send {

// A block for a large body, and how many of its first bytes have their pages backed already.
struct BodyBlock {
  std::shared_ptr<std::string> block;
  std::size_t backed = 0;
};

// Keeps the last large body block let go for a short while, so that the next large body is
// written into pages the system has backed already: backing 256 MiB of fresh pages takes about
// 100 ms of the transfer thread, as long as the server takes to send them, and sending the same
// request again then pays it once rather than each time. The block kept, and any it replaces,
// are freed on the keeper's own thread, not on the one that let them go (for a large body, the
// main thread, for tens of milliseconds).
class BodyBlocks {
public:
  // Blocks from this size on are kept.
  static constexpr std::size_t kept_from = std::size_t{16} << 20;

  explicit BodyBlocks(std::chrono::milliseconds kept_for);

  // An empty block with room for at least `bytes`: the kept one when it has that room and not
  // more than twice it, else a new one.
  BodyBlock make(std::size_t bytes);
  // The bytes of the block kept now; 0 when none is.
  std::size_t kept_bytes();

private:
  struct State;
  std::shared_ptr<State> state_;
  // Last, so that it is stopped and joined first.
  std::jthread keeper_;
};

// The process's keeper of large body blocks.
BodyBlocks &body_blocks();

} // namespace selvor::send
