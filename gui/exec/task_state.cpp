/*
 * Hands a result from its producer to one awaiter. Both endings take the stored handle out under
 * the mutex, so it is resumed or destroyed at most once.
 */
#include "gui/exec/task_state.h"

#include "gui/exec/task.h"

namespace gui {

bool TaskStateBase::set_continuation(std::coroutine_handle<> h, ForegroundExecutor *resume_on) {
  // Checking and storing under one lock keeps a completion from slipping in between and leaving
  // the awaiter suspended.
  std::lock_guard lock(mutex_);
  if (done_)
    return false;
  continuation_ = h;
  resume_on_ = resume_on;
  return true;
}

void TaskStateBase::complete() {
  std::coroutine_handle<> next;
  ForegroundExecutor *on = nullptr;
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    next = std::exchange(continuation_, {});
    on = resume_on_;
  }
  if (next)
    post_to_foreground(on, next);
}

void TaskStateBase::abandon() {
  std::coroutine_handle<> next;
  {
    std::lock_guard lock(mutex_);
    next = std::exchange(continuation_, {});
  }
  if (next)
    next.destroy();
}

} // namespace gui
