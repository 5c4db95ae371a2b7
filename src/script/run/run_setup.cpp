/*
 * Bounds a send's scripts by a deadline fixed at construction and a cancel flag that wakes
 * sleepers.
 */
#include "script/run/run_setup.h"

namespace selvor::script {

RunControl::RunControl(std::chrono::milliseconds budget)
    : deadline_(std::chrono::steady_clock::now() + budget) {}

void RunControl::cancel() {
  {
    // The flag changes under the mutex so that a sleeper cannot test it, miss the notify and then
    // wait until its limit.
    std::lock_guard lock(mutex_);
    cancelled_.store(true, std::memory_order_relaxed);
  }
  wake_.notify_all();
}

std::optional<std::string> RunControl::stop_reason() const {
  if (cancelled())
    return std::string(cancelled_text);
  if (std::chrono::steady_clock::now() >= deadline_)
    return std::string(deadline_text);
  return std::nullopt;
}

bool RunControl::sleep_until(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  auto limit = std::min(until, deadline_);
  wake_.wait_until(lock, limit, [&] { return cancelled(); });
  return !cancelled() && until <= deadline_;
}

} // namespace selvor::script
