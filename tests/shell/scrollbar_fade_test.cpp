/*
 * Checks the scrollbar's fade against hand-made times, so nothing here waits on a clock.
 * set_scrollbar_visible records a change of direction in an AnimationRecord, scrollbar_fade_value
 * works out the opacity for a given moment, and frame_upkeep decides whether the window needs
 * another frame now, a timer or neither.
 */
#include "shell/scrollbar_fade.h"
#include "shell/upkeep.h"

#include <gtest/gtest.h>

namespace selvor::layout {
namespace {

using namespace std::chrono_literals;

TEST(ScrollbarFade, HidesAfterASecondAndOverFourTenths) {
  shell::AnimationRecord f;
  f.start_value = f.target = {0, 0, 1};
  gui::Instant t0{};
  EXPECT_EQ(scrollbar_fade_value(f, t0), 0);
  EXPECT_TRUE(set_scrollbar_visible(f, true, t0));
  EXPECT_FALSE(set_scrollbar_visible(f, true, t0 + 100ms)); // already heading there
  EXPECT_EQ(scrollbar_fade_value(f, t0 + 400ms), 1);
  gui::Instant t1 = t0 + 2s;
  EXPECT_TRUE(set_scrollbar_visible(f, false, t1));
  // Hiding waits one second and then fades for 400 ms: 999 ms is still fully shown, 1200 ms is
  // halfway in time, and 1400 ms is the end.
  EXPECT_EQ(scrollbar_fade_value(f, t1 + 999ms), 1); // lingers
  float mid = scrollbar_fade_value(f, t1 + 1200ms);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1);
  EXPECT_EQ(scrollbar_fade_value(f, t1 + 1400ms), 0);
}

TEST(ScrollbarFade, BackInWithinTheDelayStaysFullyShown) {
  shell::AnimationRecord f;
  gui::Instant t0{};
  set_scrollbar_visible(f, true, t0);
  set_scrollbar_visible(f, false, t0 + 1s);
  // Only 500 ms of the delay have passed, so the bar is still at 1. The call counts as a change,
  // but the fade must not start again from 0.
  EXPECT_TRUE(set_scrollbar_visible(f, true, t0 + 1500ms));
  for (auto d : {0ms, 100ms, 500ms})
    EXPECT_EQ(scrollbar_fade_value(f, t0 + 1500ms + d), 1);
}

TEST(ScrollbarFade, AnimationsOffSettlesAtOnce) {
  shell::AnimationRecord f;
  gui::Instant t0{};
  set_scrollbar_visible(f, true, t0, false);
  EXPECT_FALSE(f.start);
  EXPECT_EQ(scrollbar_fade_value(f, t0), 1);
  // With animations off, hiding skips the one second delay as well as the fade.
  set_scrollbar_visible(f, false, t0, false);
  EXPECT_EQ(scrollbar_fade_value(f, t0), 0);
}

} // namespace
} // namespace selvor::layout

namespace selvor::layout {
namespace {

using namespace std::chrono_literals;

TEST(ScrollbarFade, TheDelayWaitsOnATimerAndTheFadeDrawsFrames) {
  shell::ShellState s;
  gui::Instant t0{};
  auto &fade =
      s.animations.scrollbar_fades[static_cast<std::size_t>(ScrollbarFadeSlot::code_viewer)];
  set_scrollbar_visible(fade, true, t0);
  auto shown = shell::frame_upkeep(s, {t0 + 1s, true, WindowBackground::opaque, 0});
  EXPECT_FALSE(shown.another_frame);
  set_scrollbar_visible(fade, false, t0 + 1s);
  auto waiting = shell::frame_upkeep(s, {t0 + 1s, true, WindowBackground::opaque, 0});
  EXPECT_FALSE(waiting.another_frame);
  ASSERT_TRUE(waiting.frame_at);
  // Hidden at 1 s plus the delay of 1 s. Until then a timer is enough and no frames are drawn.
  EXPECT_EQ(*waiting.frame_at, t0 + 2s);
  auto fading = shell::frame_upkeep(s, {t0 + 2100ms, true, WindowBackground::opaque, 0});
  EXPECT_TRUE(fading.another_frame);
  // The fade ended at 2400 ms, so neither a frame nor a timer may remain.
  auto done = shell::frame_upkeep(s, {t0 + 2500ms, true, WindowBackground::opaque, 0});
  EXPECT_FALSE(done.another_frame);
  EXPECT_FALSE(done.frame_at);
}

} // namespace
} // namespace selvor::layout
