#pragma once

#include "gui/exec/task.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace selvor::send {

// Room for a request script's stack (64 MiB, see the script engine's limits) above the
// transfer's own frames, so that its scripts run on the transfer's thread.
inline constexpr std::size_t transfer_stack_bytes = std::size_t{72} << 20;

// The threads of the transfers, off the fixed background pool. A send never waits behind
// another: one that finds no free thread starts a new one. A thread whose send finished stays
// for the next (a run's requests after the first find the scripts it compiled), a few at
// most; quitting joins them after their cancel flags are raised.
class TransferThreads {
public:
  TransferThreads();
  TransferThreads(const TransferThreads &) = delete;
  TransferThreads &operator=(const TransferThreads &) = delete;
  ~TransferThreads();

  // Runs `fn` on a transfer thread; the task finishes with its result. What `fn` holds goes
  // first, so nothing of a send outlives its answer.
  template <class F, class T = std::invoke_result_t<F>> gui::Task<T> run(F fn) {
    auto state = std::make_shared<gui::TaskState<T>>();
    post([this, completer = std::make_shared<gui::Completer<T>>(state),
          fn = std::optional<F>(std::move(fn))]() mutable {
      if constexpr (std::is_void_v<T>) {
        (*fn)();
        fn.reset();
        finishing();
        completer->finish();
      } else {
        std::optional<T> result((*fn)());
        fn.reset();
        finishing();
        completer->finish(std::move(*result));
      }
    });
    return gui::Task<T>(state);
  }

  // Waits for the transfers in flight and ends every thread; call after raising their cancel
  // flags. A later send starts a thread again.
  void join_all();
  // The sends not finished yet.
  std::size_t running();

private:
  void post(std::move_only_function<void()> job);
  // The answer is about to wake its awaiter, which may send again at once: this thread takes
  // that send rather than a new one starting.
  void finishing();
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

} // namespace selvor::send
