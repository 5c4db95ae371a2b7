#pragma once

#include "gui/exec/clock.h"
#include "gui/exec/task.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace gui {

// Runs every completion on the main thread. The platform drives it: `wake` is called (from any
// thread) whenever work was posted, and the platform then calls run_ready() on the main thread
// and arranges to come back at next_timer().
class ForegroundExecutor {
public:
  explicit ForegroundExecutor(const Clock &clock);
  ~ForegroundExecutor();
  ForegroundExecutor(const ForegroundExecutor &) = delete;
  ForegroundExecutor &operator=(const ForegroundExecutor &) = delete;

  const Clock &clock() const { return clock_; }
  Instant now() const { return clock_.now(); }

  // Thread-safe.
  void post(std::function<void()> fn);
  void post(std::coroutine_handle<> h);
  // Main thread: runs `fn` once the clock reaches `when`.
  void post_at(Instant when, std::function<void()> fn);

  // Starts a coroutine task on this executor.
  template <class T> Task<T> spawn(Task<T> task) {
    if (auto f = task.take_frame())
      post(f);
    return task;
  }
  // A task that finishes after `d` on this executor's clock.
  Task<void> timer(Duration d);

  // Runs what is ready now (posted work, due timers, and whatever those post), until nothing
  // is ready. Returns whether anything ran.
  bool run_ready();
  bool has_ready() const;
  // The earliest pending timer, if any.
  bool next_timer(Instant &when) const;

  // Installed by the platform; called after every post from any thread.
  std::function<void()> wake;

private:
  struct Runnable {
    std::function<void()> fn;
    std::coroutine_handle<> frame;
  };
  struct Timer {
    Instant when;
    uint64_t seq;
    std::function<void()> fn;
  };
  bool run_one_batch();

  const Clock &clock_;
  mutable std::mutex mutex_;
  std::vector<Runnable> queue_;
  std::vector<Timer> timers_; // heap ordered by (when, seq)
  uint64_t next_seq_ = 0;
};

} // namespace gui
