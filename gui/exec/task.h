#pragma once

#include "gui/exec/task_state.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace gui {

class ForegroundExecutor;
ForegroundExecutor *current_foreground_executor();
void post_to_foreground(ForegroundExecutor *executor, std::coroutine_handle<> h);

// Asynchronous work with one result. A coroutine returning Task starts suspended; spawn it
// on an executor, await it from a foreground coroutine, or detach it. Dropping a started task
// does not cancel it: callers stop work by checking epochs or weak handles.
template <class T = void> class [[nodiscard]] Task {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    bool completed = false;
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      void await_suspend(Handle h) noexcept {
        auto state = h.promise().state;
        h.promise().completed = true;
        h.destroy();
        state->complete();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }
    ~PromiseBase() {
      if (!completed)
        state->abandon();
    }
  };
  struct VoidPromise : PromiseBase {
    void return_void() {}
  };
  struct ValuePromise : PromiseBase {
    template <class U> void return_value(U &&v) { this->state->set_value(std::forward<U>(v)); }
  };
  struct promise_type : std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise> {
    Task get_return_object() { return Task(Handle::from_promise(*this), this->state); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}
  Task(Task &&o) noexcept : frame_(std::exchange(o.frame_, {})), state_(std::move(o.state_)) {}
  Task &operator=(Task &&o) noexcept {
    if (this != &o) {
      reset();
      frame_ = std::exchange(o.frame_, {});
      state_ = std::move(o.state_);
    }
    return *this;
  }
  ~Task() { reset(); }

  bool valid() const { return state_ != nullptr; }
  bool ready() const { return state_ && state_->done(); }
  // The result once ready.
  decltype(auto) result() { return state_->value(); }
  // Hands the unstarted frame to its first resumption; afterwards it owns itself.
  std::coroutine_handle<> take_frame() { return std::exchange(frame_, {}); }
  // Runs to completion without anyone awaiting it.
  void detach() {
    if (auto f = take_frame())
      post_to_foreground(current_foreground_executor(), f);
    state_.reset();
  }

  bool await_ready() const { return state_->done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) {
    if (!state_->set_continuation(awaiting, current_foreground_executor()))
      return awaiting;
    if (auto f = take_frame())
      return f;
    return std::noop_coroutine();
  }
  decltype(auto) await_resume() {
    if constexpr (std::is_void_v<T>)
      return;
    else
      return std::move(state_->value());
  }

private:
  Task(Handle h, std::shared_ptr<TaskState<T>> s) : frame_(h), state_(std::move(s)) {}
  void reset() {
    if (frame_)
      frame_.destroy();
    frame_ = {};
    state_.reset();
  }

  std::coroutine_handle<> frame_;
  std::shared_ptr<TaskState<T>> state_;
};

// A task that is already finished with this value.
template <class T> Task<T> ready_task(T value) {
  auto s = std::make_shared<TaskState<T>>();
  s->set_value(std::move(value));
  s->complete();
  return Task<T>(s);
}
inline Task<void> ready_task() {
  auto s = std::make_shared<TaskState<void>>();
  s->complete();
  return Task<void>(s);
}

} // namespace gui
