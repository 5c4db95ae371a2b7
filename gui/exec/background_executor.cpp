#include "gui/exec/background_executor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gui {

Task<void> BackgroundExecutor::timer(Duration d) {
  auto state = std::make_shared<TaskState<void>>();
  auto completer = std::make_shared<Completer<void>>(state);
  post_after(d, [completer] { completer->finish(); });
  return Task<void>(state);
}

// Threads are made as work arrives, up to the cap: a start posts little, and each thread made
// before the first frame is time the window waits for.
struct ThreadPool::Impl {
  struct Delayed {
    std::chrono::steady_clock::time_point when;
    std::function<void()> fn;
  };
  std::mutex mutex;
  std::condition_variable work_cv, timer_cv;
  std::deque<std::function<void()>> work;
  std::vector<Delayed> delayed;
  bool stopping = false;
  unsigned cap = 0;
  // Workers waiting for work that none has yet taken.
  std::size_t idle = 0;
  std::vector<std::thread> workers;
  std::thread timer;

  // Queues `fn`, with a new worker when every idle one already has work coming. Without a
  // thread to be had, the work waits for a worker there is; with none at all, it fails.
  void enqueue_locked(std::function<void()> fn) {
    work.push_back(std::move(fn));
    if (!stopping && work.size() > idle && workers.size() < cap) {
      try {
        workers.emplace_back([this] { worker_loop(); });
      } catch (const std::system_error &) {
        if (workers.empty()) {
          work.pop_back();
          throw;
        }
      }
    }
    work_cv.notify_one();
  }

  void worker_loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      work_cv.wait(lock, [&] { return stopping || !work.empty(); });
      --idle;
      if (stopping)
        return;
      auto fn = std::move(work.front());
      work.pop_front();
      lock.unlock();
      fn();
      fn = nullptr;
      lock.lock();
    }
  }

  void timer_loop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (delayed.empty()) {
        timer_cv.wait(lock);
        continue;
      }
      auto first = std::min_element(delayed.begin(), delayed.end(),
                                    [](auto &a, auto &b) { return a.when < b.when; });
      if (first->when <= std::chrono::steady_clock::now()) {
        auto fn = std::move(first->fn);
        delayed.erase(first);
        try {
          enqueue_locked(std::move(fn));
        } catch (const std::system_error &) {
          // No thread to run it on: the task waiting for it is abandoned.
        }
        continue;
      }
      timer_cv.wait_until(lock, first->when);
    }
  }
};

ThreadPool::ThreadPool(unsigned threads) : impl_(std::make_unique<Impl>()) {
  impl_->cap = threads != 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->work_cv.notify_all();
  impl_->timer_cv.notify_all();
  for (auto &t : impl_->workers)
    t.join();
  if (impl_->timer.joinable())
    impl_->timer.join();
  // Unrun work is dropped here, which abandons the tasks waiting for it.
  impl_->work.clear();
  impl_->delayed.clear();
}

void ThreadPool::post(std::function<void()> fn) {
  std::lock_guard lock(impl_->mutex);
  impl_->enqueue_locked(std::move(fn));
}

void ThreadPool::post_after(Duration d, std::function<void()> fn) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->timer.joinable())
      impl_->timer = std::thread([this] { impl_->timer_loop(); });
    impl_->delayed.push_back({std::chrono::steady_clock::now() + d, std::move(fn)});
  }
  impl_->timer_cv.notify_one();
}

} // namespace gui
