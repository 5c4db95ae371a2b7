#include "features/request/send/transfer_threads.h"

#include "platform/thread_stack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace selvor::send {

namespace {

// Idle threads kept for the next sends; more end when their send is done.
constexpr std::size_t kept_idle = 4;

// How long a thread whose send is done looks for the next before it sleeps: a run's next
// request comes as soon as the main thread has recorded the answer, and waking a sleeping
// thread costs each request more than this look does.
constexpr auto next_send_look = std::chrono::microseconds(200);

} // namespace

struct TransferThreads::Pool {
  struct Worker {
    platform::StackThread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::move_only_function<void()>> jobs;
  // jobs.size(), read without the lock by a thread looking for its next send.
  std::atomic<std::size_t> queued = 0;
  std::vector<Worker> workers;
  std::size_t idle = 0;
  std::size_t busy = 0;
  // Busy threads whose send has its answer: each takes the next job instead of waiting.
  std::size_t finishing = 0;
  bool closing = false;

  void work(const std::shared_ptr<std::atomic<bool>> &done) {
    std::unique_lock lock(mutex);
    while (true) {
      if (!jobs.empty()) {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        queued.store(jobs.size(), std::memory_order_relaxed);
        ++busy;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        --busy;
        --finishing;
        continue;
      }
      if (closing || idle >= kept_idle)
        break;
      ++idle;
      // Counted idle while it looks: a send posted now is left for it, not a new thread.
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + next_send_look;
      while (queued.load(std::memory_order_relaxed) == 0 &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
      lock.lock();
      wake.wait(lock, [&] { return !jobs.empty() || closing; });
      --idle;
    }
    done->store(true);
  }

  void reap_locked() {
    std::erase_if(workers, [](Worker &w) {
      if (!w.done->load())
        return false;
      w.thread.join();
      return true;
    });
  }
};

TransferThreads::TransferThreads() : pool_(std::make_unique<Pool>()) {}

TransferThreads::~TransferThreads() { join_all(); }

void TransferThreads::post(std::move_only_function<void()> job) {
  Pool &p = *pool_;
  std::unique_lock lock(p.mutex);
  p.reap_locked();
  p.jobs.push_back(std::move(job));
  p.queued.store(p.jobs.size(), std::memory_order_relaxed);
  if (p.jobs.size() <= p.idle + p.finishing) {
    // Woken after the lock is let go, the thread does not wait for it at once.
    lock.unlock();
    p.wake.notify_one();
    return;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  p.workers.push_back(
      {platform::StackThread(transfer_stack_bytes, [&p, done] { p.work(done); }), done});
}

void TransferThreads::finishing() {
  std::lock_guard lock(pool_->mutex);
  ++pool_->finishing;
}

void TransferThreads::join_all() {
  Pool &p = *pool_;
  std::vector<Pool::Worker> all;
  {
    std::lock_guard lock(p.mutex);
    p.closing = true;
    all.swap(p.workers);
  }
  p.wake.notify_all();
  for (auto &w : all)
    if (w.thread.joinable())
      w.thread.join();
  std::lock_guard lock(p.mutex);
  p.closing = false;
}

std::size_t TransferThreads::running() {
  std::lock_guard lock(pool_->mutex);
  pool_->reap_locked();
  return pool_->busy + pool_->jobs.size();
}

} // namespace selvor::send
