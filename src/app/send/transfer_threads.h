#pragma once

#include "gui/exec/task.h"
#include "platform/thread_stack.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace selvor::send {

// Room for a request script's stack (64 MiB, see the script engine's limits) above the
// transfer's own frames, so that its scripts run on the transfer's thread.
inline constexpr std::size_t transfer_stack_bytes = std::size_t{72} << 20;

// The threads of the transfers in flight: each send gets its own, off the fixed background
// pool, and quitting joins them after their cancel flags are raised.
class TransferThreads {
public:
  TransferThreads() = default;
  TransferThreads(const TransferThreads &) = delete;
  TransferThreads &operator=(const TransferThreads &) = delete;
  ~TransferThreads() { join_all(); }

  // Runs `fn` on a new thread; the task finishes with its result.
  template <class F, class T = std::invoke_result_t<F>> gui::Task<T> run(F fn) {
    auto state = std::make_shared<gui::TaskState<T>>();
    auto completer = std::make_shared<gui::Completer<T>>(state);
    std::lock_guard lock(mutex_);
    reap_locked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({platform::StackThread(transfer_stack_bytes,
                                              [completer, done, fn = std::move(fn)]() mutable {
                                                if constexpr (std::is_void_v<T>) {
                                                  fn();
                                                  completer->finish();
                                                } else {
                                                  completer->finish(fn());
                                                }
                                                done->store(true);
                                              }),
                        done});
    return gui::Task<T>(state);
  }

  // Waits for every thread; call after raising their cancel flags.
  void join_all();
  std::size_t running();

private:
  struct Entry {
    platform::StackThread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reap_locked();
  std::mutex mutex_;
  std::vector<Entry> threads_;
};

} // namespace selvor::send
