#include "platform/thread_stack.h"

#include <pthread.h>

#include <exception>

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

} // namespace

void run_with_stack(std::size_t bytes, const std::function<void()> &fn) {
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

} // namespace selvor::platform
