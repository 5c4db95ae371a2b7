/*
 * Checks coroutine tasks, timers and background work, mostly on a HeadlessPlatform whose clock
 * moves only when told, so that deadlines can be tested to the millisecond. Tasks are spawned on
 * the foreground executor, run until they wait, and resume as the test advances the clock or runs
 * the queue. Two tests use a real ThreadPool instead and bound their waits in real time.
 */
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace gui;
using namespace std::chrono_literals;

namespace {

TEST(Executor, TimersFireInDeadlineOrderOnTheFakeClock) {
  HeadlessPlatform p;
  auto &fg = p.foreground();
  std::vector<std::string> order;
  // The arguments are taken by value and so live in the coroutine frame, while fg and order are
  // reached through this closure, which must outlive the waiting tasks.
  auto wait = [&](Duration d, std::string name) -> Task<void> {
    co_await fg.timer(d);
    order.push_back(name);
  };
  fg.spawn(wait(2s, "confirm")).detach();
  fg.spawn(wait(100ms, "debounce")).detach();
  fg.spawn(wait(2050ms, "copied")).detach();
  p.run_until_parked();
  EXPECT_TRUE(order.empty());
  p.advance_clock(99ms);
  EXPECT_TRUE(order.empty());
  p.advance_clock(1ms);
  EXPECT_EQ(order, std::vector<std::string>{"debounce"});
  // The clock now stands at 2100 ms, past both 2000 and 2050, so one step fires two timers, and
  // they must still run by deadline.
  p.advance_clock(2s);
  EXPECT_EQ(order, (std::vector<std::string>{"debounce", "confirm", "copied"}));
}

// The caret blink: a loop that flips every 500 ms and stops when its epoch is stale.
TEST(Executor, BlinkLoopFlipsEveryHalfSecondUntilItsEpochChanges) {
  HeadlessPlatform p;
  auto &fg = p.foreground();
  int epoch = 1;
  bool visible = true;
  std::vector<bool> seen;
  auto blink = [&](int my_epoch) -> Task<void> {
    while (epoch == my_epoch) {
      co_await fg.timer(500ms);
      // The epoch can change during the wait, so it is checked again before the flip. Here flips
      // come at 500 and 1000 ms, the epoch changes at 1499, and the wake at 1500 must leave
      // without a third.
      if (epoch != my_epoch)
        co_return;
      visible = !visible;
      seen.push_back(visible);
    }
  };
  fg.spawn(blink(1)).detach();
  p.advance_clock(1499ms);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  epoch = 2;
  p.advance_clock(2s);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Executor, ForegroundTaskAwaitsBackgroundWork) {
  HeadlessPlatform p;
  auto &fg = p.foreground();
  std::optional<int> got;
  auto run = [&]() -> Task<int> {
    int a = co_await p.background().spawn([] { return 20; });
    int b = co_await p.background().spawn([] { return 22; });
    co_return a + b;
  };
  auto outer = [&]() -> Task<void> { got = co_await run(); };
  auto task = fg.spawn(outer());
  EXPECT_FALSE(task.ready());
  // This single call carries the task through both background trips and back, giving 20 + 22 = 42.
  p.run_until_parked();
  EXPECT_TRUE(task.ready());
  EXPECT_EQ(got, 42);
}

TEST(Executor, RealThreadPoolHandsResultsBackToTheMainThread) {
  SystemClock clock;
  ForegroundExecutor fg(clock);
  ThreadPool pool(2);
  auto main_id = std::this_thread::get_id();
  std::thread::id worker_id, resumed_id;
  // A plain bool is enough while the task resumes inside run_ready, which this thread calls.
  bool done = false;
  auto run = [&]() -> Task<void> {
    worker_id = co_await pool.spawn([] { return std::this_thread::get_id(); });
    resumed_id = std::this_thread::get_id();
    co_await pool.timer(5ms);
    done = true;
  };
  fg.spawn(run()).detach();
  // Nothing else runs the foreground queue, so the test pumps it by hand, giving up after 2000
  // rounds of at least 1 ms each.
  for (int i = 0; i < 2000 && !done; ++i) {
    fg.run_ready();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(done);
  EXPECT_NE(worker_id, main_id);
  EXPECT_EQ(resumed_id, main_id);
}

// Workers are made as work arrives: work queued behind busy workers gets a thread of its own
// up to the cap and no further, and delayed work runs in a pool that has no worker yet.
TEST(Executor, ThreadPoolRunsWorkSideBySideUpToItsCap) {
  for (unsigned cap : {1u, 3u}) {
    SCOPED_TRACE(cap);
    ThreadPool pool(cap);
    std::mutex m;
    std::condition_variable cv;
    unsigned running = 0, peak = 0, finished = 0;
    bool release = false;
    // Each job counts itself in and then blocks, so running shows how many workers are busy at
    // once. The wait gives up the mutex, which lets the other jobs in.
    auto hold = [&] {
      std::unique_lock lock(m);
      peak = std::max(peak, ++running);
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      --running;
      ++finished;
      cv.notify_all();
    };
    // Posts one job more than the cap: with a cap of 3, three jobs hold the workers and the fourth
    // has to queue.
    for (unsigned i = 0; i <= cap; ++i)
      pool.post(hold);
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, 10s, [&] { return running == cap; }));
    lock.unlock();
    // The mutex is free during this pause so that a worker beyond the cap, if there were one,
    // could enter and raise peak.
    std::this_thread::sleep_for(20ms);
    lock.lock();
    EXPECT_EQ(peak, cap);
    // Stays true, so the queued job passes straight through when it gets a worker, and finished
    // reaches cap + 1.
    release = true;
    cv.notify_all();
    EXPECT_TRUE(cv.wait_for(lock, 10s, [&] { return finished == cap + 1; }));
  }
  ThreadPool idle_pool(2);
  std::promise<void> ran;
  idle_pool.post_after(1ms, [&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

// Tasks still waiting when their executor goes away are destroyed, not leaked (the
// sanitizer's leak check fails the test otherwise).
TEST(Executor, ShutdownDestroysWaitingTasks) {
  auto flag = std::make_shared<int>(0);
  std::weak_ptr<int> weak = flag;
  {
    HeadlessPlatform p;
    // The pointer is held in the coroutine frame, and the move below leaves the test no owner, so
    // weak expires exactly when the frame is destroyed.
    auto waiter = [&p](std::shared_ptr<int> keep) -> Task<void> {
      co_await p.foreground().timer(10s);
      ++*keep;
    };
    p.foreground().spawn(waiter(std::move(flag))).detach();
    p.run_until_parked();
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
}

TEST(Executor, QuitAwaitsHooksWithinTheTimeLimit) {
  TestApp t;
  bool flushed = false;
  t.app().on_quit([&]() -> Task<void> {
    co_await t.app().foreground().timer(300ms);
    flushed = true;
  });
  // This hook outlasts the limit, so quitting is held up until 1000 ms: at 999 the first hook has
  // flushed but no quit is requested yet.
  t.app().on_quit([&]() -> Task<void> { co_await t.app().foreground().timer(1h); });
  t.app().quit(std::chrono::milliseconds(1000));
  t.advance_clock(999ms);
  EXPECT_TRUE(flushed);
  EXPECT_EQ(t.platform().quit_requests, 0);
  t.advance_clock(1ms);
  EXPECT_EQ(t.platform().quit_requests, 1);
}

} // namespace
