/*
 * Checks the scrollbar's fade at hand-made instants, without waiting on a clock. Each test turns
 * visibility on or off in an AnimationRecord and reads the value at chosen times; the record
 * carries all state between the calls, so their order matters.
 */
#include "app/layout/scrollbar_fade.h"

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
  EXPECT_EQ(scrollbar_fade_value(f, t1 + 999ms), 1); // lingers
  // The fade starts 1000 ms after hiding and lasts 400 ms, so 1200 ms is 200 ms into it. Only the
  // open range is checked, which leaves the easing curve free.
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
  // True although the bar still looks fully shown: the target had already turned to hidden.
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
  set_scrollbar_visible(f, false, t0, false);
  EXPECT_EQ(scrollbar_fade_value(f, t0), 0);
}

} // namespace
} // namespace selvor::layout
