/*
 * Runs queued callbacks, coroutine frames and due timers in batches on the thread that calls
 * run_ready(). Posting holds the mutex only while storing the entry and calls `wake` after
 * releasing it. run_one_batch() moves the ready work out under the same mutex and runs it
 * unlocked, so running work can post more. A thread-local pointer names the current executor,
 * which is how a task awaited there learns where to resume.
 */
#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace gui {

namespace {
thread_local ForegroundExecutor *tls_current = nullptr;

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest timer there. Equal times fall back to `seq`, which makes them fire in posting order.
bool later(const auto &a, const auto &b) {
  return a.when != b.when ? a.when > b.when : a.seq > b.seq;
}
} // namespace

ForegroundExecutor *current_foreground_executor() { return tls_current; }

void post_to_foreground(ForegroundExecutor *executor, std::coroutine_handle<> h) {
  if (!executor) {
    std::fputs("gui: a task was awaited or detached outside the main thread\n", stderr);
    std::abort();
  }
  executor->post(h);
}

ForegroundExecutor::ForegroundExecutor(const Clock &clock) : clock_(clock) { tls_current = this; }

ForegroundExecutor::~ForegroundExecutor() {
  // Suspended frames can never resume now; destroying them also releases what they await.
  std::vector<Runnable> queue;
  std::vector<Timer> timers;
  {
    std::lock_guard lock(mutex_);
    queue.swap(queue_);
    timers.swap(timers_);
  }
  for (auto &r : queue)
    if (r.frame)
      r.frame.destroy();
  queue.clear();
  // Dropping a timer's callback can release the last Completer, which abandons its state and
  // destroys the frame awaiting it.
  timers.clear();
  if (tls_current == this)
    tls_current = nullptr;
}

void ForegroundExecutor::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(fn), {}});
  }
  if (wake)
    wake();
}

void ForegroundExecutor::post(std::coroutine_handle<> h) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({{}, h});
  }
  if (wake)
    wake();
}

void ForegroundExecutor::post_at(Instant when, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    timers_.push_back({when, next_seq_++, std::move(fn)});
    std::push_heap(timers_.begin(), timers_.end(), [](auto &a, auto &b) { return later(a, b); });
  }
  if (wake)
    wake();
}

Task<void> ForegroundExecutor::timer(Duration d) {
  auto state = std::make_shared<TaskState<void>>();
  auto completer = std::make_shared<Completer<void>>(state);
  post_at(now() + d, [completer] { completer->finish(); });
  return Task<void>(state);
}

bool ForegroundExecutor::has_ready() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || (!timers_.empty() && timers_.front().when <= clock_.now());
}

bool ForegroundExecutor::next_timer(Instant &when) const {
  std::lock_guard lock(mutex_);
  if (timers_.empty())
    return false;
  when = timers_.front().when;
  return true;
}

bool ForegroundExecutor::run_one_batch() {
  std::vector<Runnable> batch;
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    // Read once, so a timer posted by this batch waits for the next one even if it is already due.
    Instant now = clock_.now();
    while (!timers_.empty() && timers_.front().when <= now) {
      std::pop_heap(timers_.begin(), timers_.end(), [](auto &a, auto &b) { return later(a, b); });
      due.push_back(std::move(timers_.back().fn));
      timers_.pop_back();
    }
    batch.swap(queue_);
  }
  // Put back at the end, so work that runs another executor finds its own still current
  // afterwards.
  auto *previous = tls_current;
  tls_current = this;
  for (auto &fn : due)
    fn();
  for (auto &r : batch) {
    if (r.frame)
      r.frame.resume();
    else if (r.fn)
      r.fn();
  }
  tls_current = previous;
  return !batch.empty() || !due.empty();
}

bool ForegroundExecutor::run_ready() {
  bool any = false;
  // Work posted by one batch forms the next, so a callback that reposts itself every time keeps
  // this loop from returning.
  while (run_one_batch())
    any = true;
  return any;
}

} // namespace gui
