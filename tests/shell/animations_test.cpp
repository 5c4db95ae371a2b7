/*
 * Tests the shell's animations and the frame upkeep that decides when to draw again. Time is
 * passed in as a value, so the tests step through an animation without waiting. The animation
 * calls record a start and a target in the shell state; the value functions work out the present
 * position from these and the given time, and upkeep asks for frames while something still moves.
 */
#include "shell/animations.h"
#include "shell/tab_metrics.h"
#include "shell/tabs.h"
#include "shell/upkeep.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

using namespace std::chrono_literals;

// Well above zero so that a test can also ask for a time before the start.
const gui::Instant t0{std::chrono::seconds(100)};

TEST(Animations, SwitchesEaseOutBackAndSettleOnTheTarget) {
  // The curve passes its target on the way: halfway through it is at 1.05, and it comes back to 1
  // at the end.
  EXPECT_FLOAT_EQ(ease_out_back_progress(0.5f), 1.05f);
  EXPECT_FLOAT_EQ(ease_out_back_progress(0), 0);
  EXPECT_FLOAT_EQ(ease_out_back_progress(1), 1);
  ShellState s;
  // With no animation recorded, the value is the target itself.
  EXPECT_EQ(animated_value(s, "request-verify-ssl", true, t0), 1);
  animate_switch(s, "request-verify-ssl", true, t0);
  EXPECT_FLOAT_EQ(animated_value(s, "request-verify-ssl", true, t0), 0);
  // 140 ms is half of the 280 ms a switch takes, so this is the 1.05 checked above. At exactly 280
  // ms it no longer counts as running.
  EXPECT_FLOAT_EQ(animated_value(s, "request-verify-ssl", true, t0 + 140ms), 1.05f);
  EXPECT_FLOAT_EQ(animated_value(s, "request-verify-ssl", true, t0 + 280ms), 1);
  EXPECT_TRUE(switch_animation_running(s, t0 + 279ms));
  EXPECT_FALSE(switch_animation_running(s, t0 + 280ms));
  // The same state again does not restart it.
  animate_switch(s, "request-verify-ssl", true, t0 + 200ms);
  EXPECT_EQ(*s.animations.switch_animations["request-verify-ssl"].start, t0);
  // A clock before the start counts as no time passed.
  EXPECT_FLOAT_EQ(animated_value(s, "request-verify-ssl", true, gui::Instant{t0.since_origin - 1s}),
                  0);
}

TEST(Animations, TheFirstIndicatorPlacementDoesNotSlide) {
  ShellState s;
  request_tab_indicator_to(s, 1, t0);
  // No tab has been measured yet, so there is nowhere to put the indicator.
  EXPECT_FALSE(s.animations.request_tab_indicator.set);
  record_tab_row_x(s, PanelKind::request, 100);
  EXPECT_TRUE(record_tab_metrics(s, PanelKind::request, 0, {{110, 0}, {50, 20}}));
  // The same measurement again reports no change.
  EXPECT_FALSE(record_tab_metrics(s, PanelKind::request, 0, {{110, 0}, {50, 20}}));
  EXPECT_TRUE(record_tab_metrics(s, PanelKind::request, 1, {{170, 0}, {60, 20}}));
  request_tab_indicator_to(s, 0, t0);
  EXPECT_FALSE(indicator_running(s, t0));
  // The target is relative to the row: 110 less the row's 100 gives 10, followed by the width 50.
  // The first placement jumps there, as there is no earlier position to slide from.
  EXPECT_EQ(s.animations.request_tab_indicator.target, (std::array<float, 3>{10, 50, 1}));
  request_tab_indicator_to(s, 1, t0 + 1s);
  EXPECT_TRUE(indicator_running(s, t0 + 1s + 100ms));
  auto mid =
      eased_record_value(s.animations.request_tab_indicator, t0 + 1s + 70ms, indicator_duration);
  // The second tab is at 170 less 100, so the slide goes from 10 to 70 and must lie between them
  // after 70 ms.
  EXPECT_GT(mid[0], 10);
  EXPECT_LT(mid[0], 70);
  EXPECT_EQ(eased_record_value(s.animations.request_tab_indicator, t0 + 2s, indicator_duration),
            (std::array<float, 3>{70, 60, 1}));
}

TEST(Animations, AFadedRowLeavesTheHoverMapButTheHoveredRowStays) {
  ShellState s;
  set_sidebar_row_hover(s, "a", true, t0);
  set_sidebar_row_hover(s, "a", false, t0 + 10ms);
  EXPECT_TRUE(hover_animation_running(s, t0 + 100ms));
  // By now the fade of "a" is over, and this next hover change removes its entry. Without that the
  // map would grow with the rows passed over.
  set_sidebar_row_hover(s, "b", true, t0 + 1s);
  EXPECT_FALSE(s.animations.sidebar_row_hovers.contains("a"));
  EXPECT_TRUE(s.animations.sidebar_row_hovers.contains("b"));
  EXPECT_FLOAT_EQ(sidebar_row_hover_value(s, "b", t0 + 2s), 1);
  // "b" has also finished moving, but it settled at 1, not 0, so its entry must stay.
  set_sidebar_row_hover(s, "c", true, t0 + 3s);
  EXPECT_TRUE(s.animations.sidebar_row_hovers.contains("b"));
}

TEST(Animations, FinishingSettlesEverythingAtOnce) {
  ShellState s;
  animate_switch(s, "request-encode-url", false, t0);
  set_sidebar_row_hover(s, "a", true, t0);
  s.animations.scrollbar_fades[0] = {t0 + 1s, {0, 0, 1}, {1, 0, 1}, true};
  // 200 ms after the fade's own start at t0 + 1s, so it is still under way before everything is
  // finished.
  EXPECT_TRUE(scrollbar_fade_running(s, t0 + 1200ms));
  finish_all_animations(s);
  EXPECT_FALSE(switch_animation_running(s, t0));
  EXPECT_FALSE(hover_animation_running(s, t0));
  EXPECT_FALSE(scrollbar_fade_running(s, t0 + 1200ms));
  // Asked at the very start time, the value is already the target 0 rather than a point on the
  // way.
  EXPECT_FLOAT_EQ(animated_value(s, "request-encode-url", false, t0), 0);
}

TEST(Upkeep, AnotherFrameOnlyWhileSomethingMoves) {
  ShellState s;
  new_request_tab(s);
  auto r = frame_upkeep(s, {t0, true, WindowBackground::opaque, 0});
  EXPECT_FALSE(r.another_frame);
  EXPECT_FALSE(r.frame_at);
  animate_switch(s, "request-follow-redirects", true, t0);
  // 100 ms into a 280 ms switch, so another frame is needed.
  EXPECT_TRUE(frame_upkeep(s, {t0 + 100ms, true, WindowBackground::opaque, 0}).another_frame);
  // With animations off the same change settles in this frame.
  EXPECT_FALSE(frame_upkeep(s, {t0 + 100ms, false, WindowBackground::opaque, 0}).another_frame);
}

TEST(Upkeep, ASendRedrawsWhenItsElapsedTextChanges) {
  ShellState s;
  new_request_tab(s);
  s.sending_tabs.insert(s.tabs.active_request_tab_id);
  s.send_started_at[s.tabs.active_request_tab_id] = t0;
  auto r = frame_upkeep(s, {t0 + 250ms, true, WindowBackground::opaque, 0});
  EXPECT_FALSE(r.another_frame);
  // At 250 ms the next change of the elapsed text is at 300 ms. One frame at that time is enough,
  // so no continuous drawing is requested.
  EXPECT_EQ(r.frame_at, t0 + 300ms);
  EXPECT_FALSE(frame_upkeep(s, {t0 + 250ms, false, WindowBackground::opaque, 0}).frame_at);
}

TEST(Upkeep, TheBackgroundIsSetOnlyWhenTheThemeChangesIt) {
  ShellState s;
  // Nothing has been set before, so the first call gives the background. The state remembers it,
  // and the equal second call gives none.
  EXPECT_EQ(frame_upkeep(s, {t0, true, WindowBackground::opaque, 0}).set_background,
            WindowBackground::opaque);
  EXPECT_FALSE(frame_upkeep(s, {t0, true, WindowBackground::opaque, 0}).set_background);
  EXPECT_EQ(frame_upkeep(s, {t0, true, WindowBackground::blurred, 0}).set_background,
            WindowBackground::blurred);
}

} // namespace
} // namespace selvor::shell
