#include "gui/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace gui;

namespace {

using Clock = std::chrono::steady_clock;

// An animation asks for the next frame from inside each frame. The window draws it once a
// refresh of its screen (60 Hz offscreen), not as often as the toolkit's update timer allows
// (every 5 ms on X11 and offscreen): the frames between two refreshes were never shown.
TEST(QtLoop, AnAnimationIsDrawnOnceARefresh) {
  QtPlatform platform;
  std::unique_ptr<PlatformWindow> window;
  std::vector<Clock::time_point> frames;
  constexpr std::size_t wanted = 12;
  const int status = platform.run([&] {
    WindowOptions options;
    options.size = {200, 120};
    auto opened = platform.open_window(options);
    ASSERT_TRUE(opened.has_value());
    window = std::move(*opened);
    PlatformWindowCallbacks callbacks;
    callbacks.frame = [&] {
      frames.push_back(Clock::now());
      if (frames.size() < wanted)
        window->request_frame();
      else
        platform.quit();
    };
    window->set_callbacks(std::move(callbacks));
    window->request_frame();
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(frames.size(), wanted);
  // The first frames come of the window being shown; the animation's are the later ones.
  std::chrono::duration<double, std::milli> shortest{1e9};
  for (std::size_t i = 3; i < frames.size(); ++i)
    shortest =
        std::min<std::chrono::duration<double, std::milli>>(shortest, frames[i] - frames[i - 1]);
  EXPECT_GE(shortest.count(), 1000.0 / 60 - 1.5);
  window.reset();
}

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
