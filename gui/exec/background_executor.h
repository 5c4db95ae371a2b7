#pragma once

#include "gui/exec/clock.h"
#include "gui/exec/task.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace gui {

class ForegroundExecutor;

// Runs long work off the main thread. Results come back through the task, whose awaiter
// resumes on the foreground executor.
class BackgroundExecutor {
public:
  virtual ~BackgroundExecutor() = default;
  // Thread-safe.
  virtual void post(std::function<void()> fn) = 0;
  // Runs `fn` after `d`, on a background thread.
  virtual void post_after(Duration d, std::function<void()> fn) = 0;

  template <class F, class T = std::invoke_result_t<F>> Task<T> spawn(F fn) {
    auto state = std::make_shared<TaskState<T>>();
    auto completer = std::make_shared<Completer<T>>(state);
    post([completer, fn = std::move(fn)]() mutable {
      if constexpr (std::is_void_v<T>) {
        fn();
        completer->finish();
      } else {
        completer->finish(fn());
      }
    });
    return Task<T>(state);
  }

  // A task that finishes after `d`, measured on a background thread.
  Task<void> timer(Duration d);
};

// A pool of worker threads, made as work arrives up to `threads` (0: the processors, 2 to 8),
// plus one timer thread, made by the first delayed work.
class ThreadPool final : public BackgroundExecutor {
public:
  explicit ThreadPool(unsigned threads = 0);
  ~ThreadPool() override;
  void post(std::function<void()> fn) override;
  void post_after(Duration d, std::function<void()> fn) override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace gui
