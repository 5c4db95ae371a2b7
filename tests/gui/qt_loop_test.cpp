#include "gui/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>

using namespace gui;

namespace {

using Clock = std::chrono::steady_clock;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (static_cast<double>(t.tv_sec) * 1000) + (static_cast<double>(t.tv_nsec) / 1e6);
}

// Timers due in less than a millisecond, one after another: the loop sleeps until each is due
// rather than spinning on a timer of 0 ms, so the wait costs the processor next to nothing.
TEST(QtLoop, ATimerDueWithinAMillisecondIsSleptFor) {
  QtPlatform platform;
  constexpr int ticks = 150;
  int fired = 0;
  double cpu = 0;
  std::chrono::duration<double, std::milli> wall{};
  auto &fg = platform.foreground();
  double cpu_start = 0;
  Clock::time_point start;
  std::function<void()> tick = [&] {
    if (++fired == ticks) {
      cpu = thread_cpu_ms() - cpu_start;
      wall = Clock::now() - start;
      platform.quit();
      return;
    }
    fg.post_at(fg.now() + std::chrono::microseconds(700), tick);
  };
  const int status = platform.run([&] {
    cpu_start = thread_cpu_ms();
    start = Clock::now();
    fg.post_at(fg.now() + std::chrono::microseconds(700), tick);
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(fired, ticks);
  EXPECT_LT(cpu, wall.count() / 2) << "the loop spun " << cpu << " ms of " << wall.count();
}

} // namespace
