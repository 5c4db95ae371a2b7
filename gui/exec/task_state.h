#pragma once

#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

namespace gui {

class ForegroundExecutor;

// What a producer (a coroutine, a background job, a timer) and its one awaiter share.
// The awaiter always resumes on the foreground executor it awaited from.
class TaskStateBase {
public:
  virtual ~TaskStateBase() = default;

  bool done() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  // Registers the awaiter; false when the result is already there (no suspension).
  bool set_continuation(std::coroutine_handle<> h, ForegroundExecutor *resume_on);
  // Called by the producer after storing the result.
  void complete();
  // Called by a producer that ends without a result (its executor shut down): the awaiting
  // frame can never resume, so it is destroyed instead of leaking.
  void abandon();

protected:
  mutable std::mutex mutex_;

private:
  bool done_ = false;
  std::coroutine_handle<> continuation_;
  ForegroundExecutor *resume_on_ = nullptr;
};

template <class T> class TaskState final : public TaskStateBase {
public:
  template <class U> void set_value(U &&v) {
    std::lock_guard lock(mutex_);
    value_.emplace(std::forward<U>(v));
  }
  T &value() { return *value_; }

private:
  std::optional<T> value_;
};

template <> class TaskState<void> final : public TaskStateBase {
public:
  void value() {}
};

// Held by a producer that is not a coroutine; abandons the state if it dies unfinished.
template <class T> class Completer {
public:
  explicit Completer(std::shared_ptr<TaskState<T>> s) : state_(std::move(s)) {}
  Completer(const Completer &) = delete;
  Completer &operator=(const Completer &) = delete;
  ~Completer() {
    if (state_ && !finished_)
      state_->abandon();
  }
  template <class... U> void finish(U &&...v) {
    if constexpr (!std::is_void_v<T>)
      state_->set_value(std::forward<U>(v)...);
    finished_ = true;
    state_->complete();
  }

private:
  std::shared_ptr<TaskState<T>> state_;
  bool finished_ = false;
};

} // namespace gui
