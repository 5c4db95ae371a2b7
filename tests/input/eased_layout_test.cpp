#include "input/eased_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;
using namespace std::chrono_literals;

gui::Instant at(std::chrono::milliseconds ms) { return gui::Instant{} + ms; }

TEST(EasedLayout, TheCurveStartsFastAndSettles) { EXPECT_NEAR(ease(0.5f), 0.876f, 0.01f); }

// The curve (0.2, 0, 0, 1) solved for x = t in double precision, far past the solver's steps.
double curve_y_at(double t) {
  double lo = 0, hi = 1;
  for (int i = 0; i < 100; ++i) {
    const double s = (lo + hi) / 2;
    if (3 * (1 - s) * (1 - s) * s * 0.2 + s * s * s < t)
      lo = s;
    else
      hi = s;
  }
  const double s = (lo + hi) / 2;
  return 3 * (1 - s) * s * s + s * s * s;
}

TEST(EasedLayout, TheSolverHoldsTheCurveAndItsEnds) {
  for (const float t : {0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
    EXPECT_NEAR(ease(t), curve_y_at(t), 1e-6) << t;
  EXPECT_EQ(ease(0), 0.f);
  EXPECT_EQ(ease(1), 1.f);
  EXPECT_EQ(ease(-0.5f), 0.f) << "before the start";
  EXPECT_EQ(ease(1.5f), 1.f) << "after the end";
}

TEST(EasedLayout, RowWidths) {
  EXPECT_FLOAT_EQ(kv_row_width("", "", "", false), 170 + 74 + 96);
  // A long key takes what it needs, up to 480 px.
  EXPECT_FLOAT_EQ(kv_row_width(std::string(100, 'k'), "", "", false), 170 + 74 + 480);
  EXPECT_FLOAT_EQ(kv_row_width(std::string(46, 'k'), "", "", false),
                  170 + 74 + (46 * 7.5f + 22) / 0.95f);
  EXPECT_FLOAT_EQ(kv_key_width("abc"), 96);
  EXPECT_FLOAT_EQ(kv_row_width("", "", "", true), 170 + 120 + 4 + 74 + 96);
}

TEST(EasedLayout, GridPacksSharesAndGlidesOnlyInTheSameTab) {
  KvGridLayout g;
  layout_kv_grid(g, {100, 100, 100}, "t1", true, at(0ms), 400, 400);
  ASSERT_EQ(g.rows.size(), 1u);
  // 400 - 300 - 2 * 16 = 68 shared by three.
  EXPECT_NEAR(g.targets[1].width, 100 + 68.f / 3, 0.01f);
  EXPECT_FALSE(kv_grid_animating(g, at(0ms)));
  // Narrower: the rows move to new lines and glide there.
  layout_kv_grid(g, {100, 100, 100}, "t1", true, at(1000ms), 250, 250);
  EXPECT_EQ(g.rows.size(), 2u);
  EXPECT_TRUE(kv_grid_animating(g, at(1100ms)));
  EXPECT_NE(kv_item_offset(g, 1, at(1100ms))[0], 0);
  EXPECT_FALSE(kv_grid_animating(g, at(1300ms)));
  // Another tab never animates; the grid setting off puts each row on its own line.
  layout_kv_grid(g, {100, 100, 100}, "t2", true, at(2000ms), 400, 0);
  EXPECT_EQ(g.rows.size(), 3u);
  EXPECT_FALSE(kv_grid_animating(g, at(2000ms)));
  EXPECT_EQ(g.targets[0].width, 400);
  // Preferred widths beyond the room give negative shares, clamped at 0.
  layout_kv_grid(g, {300, 300}, "t2", false, at(3000ms), 10, 1000);
  EXPECT_EQ(g.targets[0].width, 0);
}

} // namespace
