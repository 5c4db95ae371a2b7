#include "platform/thread_stack.h"

#include <pthread.h>

#include <exception>
#include <thread>

namespace selvor::platform {

namespace {

struct Job {
  const std::function<void()> *fn;
  std::exception_ptr failure;
};

void *run_job(void *p) {
  auto *job = static_cast<Job *>(p);
  try {
    (*job->fn)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

struct StackBounds {
  const char *low = nullptr;
  std::size_t size = 0;
};

// The calling thread's stack, asked once per thread: the ask reads the process's maps for the
// main thread and costs a script run more than the run's own setup.
StackBounds thread_stack_bounds() {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) != 0)
    return {};
  void *low = nullptr;
  std::size_t size = 0;
  const bool known = ::pthread_attr_getstack(&attr, &low, &size) == 0;
  ::pthread_attr_destroy(&attr);
  return known ? StackBounds{static_cast<const char *>(low), size} : StackBounds{};
}

// The bytes of the calling thread's stack below this frame; none when it cannot be told.
std::size_t stack_left() {
  thread_local const StackBounds bounds = thread_stack_bounds();
  const char here = 0;
  if (bounds.size == 0 || &here < bounds.low || &here >= bounds.low + bounds.size)
    return 0;
  return static_cast<std::size_t>(&here - bounds.low);
}

// Whatever the thread's entry returns, fn owns its captures until it ends.
void *run_owned(void *p) {
  std::unique_ptr<std::move_only_function<void()>> fn(
      static_cast<std::move_only_function<void()> *>(p));
  (*fn)();
  return nullptr;
}

} // namespace

void run_with_stack(std::size_t bytes, const std::function<void()> &fn) {
  // Starting a thread costs far more than the scripts most requests carry.
  if (stack_left() >= bytes) {
    fn();
    return;
  }
  Job job{&fn, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread;
  if (::pthread_attr_init(&attr) == 0) {
    started = ::pthread_attr_setstacksize(&attr, bytes) == 0 &&
              ::pthread_create(&thread, &attr, run_job, &job) == 0;
    ::pthread_attr_destroy(&attr);
  }
  if (!started) {
    fn();
    return;
  }
  ::pthread_join(thread, nullptr);
  if (job.failure)
    std::rethrow_exception(job.failure);
}

struct StackThread::Impl {
  pthread_t thread{};
  bool native = false;
  std::thread fallback;
};

StackThread::StackThread(std::size_t bytes, std::move_only_function<void()> fn)
    : impl_(std::make_unique<Impl>()) {
  auto owned = std::make_unique<std::move_only_function<void()>>(std::move(fn));
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) == 0) {
    impl_->native = ::pthread_attr_setstacksize(&attr, bytes) == 0 &&
                    ::pthread_create(&impl_->thread, &attr, run_owned, owned.get()) == 0;
    ::pthread_attr_destroy(&attr);
  }
  if (impl_->native)
    (void)owned.release();
  else
    impl_->fallback = std::thread([fn = std::move(owned)] { (*fn)(); });
}

StackThread::StackThread(StackThread &&) noexcept = default;

StackThread &StackThread::operator=(StackThread &&other) noexcept {
  if (this != &other) {
    if (joinable())
      join();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

StackThread::~StackThread() {
  if (joinable())
    join();
}

bool StackThread::joinable() const {
  return impl_ && (impl_->native || impl_->fallback.joinable());
}

void StackThread::join() {
  if (!impl_)
    return;
  if (impl_->native) {
    ::pthread_join(impl_->thread, nullptr);
    impl_->native = false;
  } else if (impl_->fallback.joinable()) {
    impl_->fallback.join();
  }
}

} // namespace selvor::platform
