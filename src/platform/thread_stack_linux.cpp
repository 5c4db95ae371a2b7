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

// The bytes of the calling thread's stack below this frame; none when it cannot be told.
std::size_t stack_left() {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) != 0)
    return 0;
  void *low = nullptr;
  std::size_t size = 0;
  const bool known = ::pthread_attr_getstack(&attr, &low, &size) == 0;
  ::pthread_attr_destroy(&attr);
  const char here = 0;
  const auto *bottom = static_cast<const char *>(low);
  if (!known || &here < bottom || &here >= bottom + size)
    return 0;
  return static_cast<std::size_t>(&here - bottom);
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
