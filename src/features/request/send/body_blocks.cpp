#include "features/request/send/body_blocks.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace selvor::send {

using Clock = std::chrono::steady_clock;

struct BodyBlocks::State {
  explicit State(std::chrono::milliseconds kept_for) : kept_for(kept_for) {}
  const std::chrono::milliseconds kept_for;
  std::mutex mutex;
  std::condition_variable_any changed;
  std::unique_ptr<std::string> kept;                 // under `mutex`
  std::size_t kept_backed = 0;                       // under `mutex`
  Clock::time_point kept_until;                      // under `mutex`
  std::uint64_t lets_go = 0;                         // under `mutex`
  std::vector<std::unique_ptr<std::string>> to_free; // under `mutex`

  void let_go(std::unique_ptr<std::string> block) {
    // Its pages are backed as far as its bytes went.
    const std::size_t backed = block->size();
    block->clear();
    std::lock_guard lock(mutex);
    if (kept)
      to_free.push_back(std::move(kept));
    kept = std::move(block);
    kept_backed = backed;
    kept_until = Clock::now() + kept_for;
    ++lets_go;
    changed.notify_one();
  }

  void keep_until_unused(const std::stop_token &stop) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (!to_free.empty()) {
        auto freed = std::move(to_free);
        lock.unlock();
        freed.clear();
        lock.lock();
        continue;
      }
      if (stop.stop_requested())
        return;
      if (!kept) {
        changed.wait(lock, stop, [&] { return kept || !to_free.empty(); });
        continue;
      }
      if (Clock::now() >= kept_until) {
        to_free.push_back(std::move(kept));
        continue;
      }
      // Until it is unused for long enough, or another replaces it.
      const std::uint64_t seen = lets_go;
      const Clock::time_point until = kept_until;
      changed.wait_until(lock, stop, until,
                         [&] { return lets_go != seen || !to_free.empty() || !kept; });
    }
  }
};

BodyBlocks::BodyBlocks(std::chrono::milliseconds kept_for)
    : state_(std::make_shared<State>(kept_for)),
      keeper_([state = state_](const std::stop_token &stop) { state->keep_until_unused(stop); }) {}

BodyBlock BodyBlocks::make(std::size_t bytes) {
  BodyBlock made;
  std::unique_ptr<std::string> block;
  {
    std::lock_guard lock(state_->mutex);
    auto &kept = state_->kept;
    // Not one far larger than asked for: the body would hold all of it.
    if (kept && kept->capacity() >= bytes && kept->capacity() / 2 <= bytes) {
      block = std::move(kept);
      made.backed = state_->kept_backed;
    }
  }
  if (!block) {
    block = std::make_unique<std::string>();
    block->reserve(bytes);
  }
  made.block = std::shared_ptr<std::string>(
      block.release(), [state = std::weak_ptr<State>(state_)](std::string *released) {
        std::unique_ptr<std::string> owned(released);
        if (owned->capacity() < kept_from)
          return;
        if (auto alive = state.lock())
          alive->let_go(std::move(owned));
      });
  return made;
}

std::size_t BodyBlocks::kept_bytes() {
  std::lock_guard lock(state_->mutex);
  return state_->kept ? state_->kept->capacity() : 0;
}

BodyBlocks &body_blocks() {
  // Long enough for a send again after reading the response; the block is memory the window
  // holds meanwhile.
  static BodyBlocks blocks(std::chrono::seconds(10));
  return blocks;
}

} // namespace selvor::send
