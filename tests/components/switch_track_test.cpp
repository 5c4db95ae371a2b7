#include "component_window.h"

#include "components/switch_track.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// Off puts the knob at the left and on at the right, 14 px further; the track's fill moves
// towards the accent with it, and a value past 1 holds the colours at on.
TEST(SwitchTrack, KnobAndFillFollowTheValue) {
  const auto &c = ui::default_shell_colors();
  auto draw = [&](float on) {
    ComponentWindow w([&] { return switch_track("s", on, c); });
    EXPECT_EQ(w.bounds("s").size, (gui::Size{32, 20}));
    return std::pair(w.bounds("s-knob").origin.x - w.bounds("s").origin.x, w.fill("s"));
  };
  const auto [off_x, off_fill] = draw(0);
  const auto [on_x, on_fill] = draw(1);
  const auto [half_x, half_fill] = draw(0.5f);
  const auto [past_x, past_fill] = draw(1.2f);
  EXPECT_EQ(off_x, 3);
  EXPECT_EQ(on_x, off_x + 14);
  EXPECT_EQ(half_x, off_x + 7);
  EXPECT_GT(past_x, on_x); // an overshooting animation carries the knob with it
  ASSERT_TRUE(off_fill && on_fill && half_fill);
  EXPECT_EQ(off_fill->a, c.element_hover.a);
  EXPECT_NE(*off_fill, *on_fill);
  EXPECT_NE(*half_fill, *off_fill);
  EXPECT_NE(*half_fill, *on_fill);
  EXPECT_EQ(past_fill, on_fill);
}

} // namespace
} // namespace selvor::components
