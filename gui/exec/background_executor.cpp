#include "gui/exec/background_executor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace gui {

Task<void> BackgroundExecutor::timer(Duration d) {
  auto state = std::make_shared<TaskState<void>>();
  auto completer = std::make_shared<Completer<void>>(state);
  post_after(d, [completer] { completer->finish(); });
  return Task<void>(state);
}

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
  std::vector<std::thread> workers;
  std::thread timer;

  void worker_loop() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex);
        work_cv.wait(lock, [&] { return stopping || !work.empty(); });
        if (stopping)
          return;
        fn = std::move(work.front());
        work.pop_front();
      }
      fn();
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
        work.push_back(std::move(first->fn));
        delayed.erase(first);
        work_cv.notify_one();
        continue;
      }
      timer_cv.wait_until(lock, first->when);
    }
  }
};

ThreadPool::ThreadPool(unsigned threads) : impl_(std::make_unique<Impl>()) {
  if (threads == 0)
    threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned i = 0; i < threads; ++i)
    impl_->workers.emplace_back([this] { impl_->worker_loop(); });
  impl_->timer = std::thread([this] { impl_->timer_loop(); });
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
  impl_->timer.join();
  // Unrun work is dropped here, which abandons the tasks waiting for it.
  impl_->work.clear();
  impl_->delayed.clear();
}

void ThreadPool::post(std::function<void()> fn) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->work.push_back(std::move(fn));
  }
  impl_->work_cv.notify_one();
}

void ThreadPool::post_after(Duration d, std::function<void()> fn) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->delayed.push_back({std::chrono::steady_clock::now() + d, std::move(fn)});
  }
  impl_->timer_cv.notify_one();
}

} // namespace gui
