/*
 * Checks the scrollbar arithmetic without a window: a viewport, scroll range and offset give a
 * thumb, a pointer position on that thumb gives an offset back, and a hit test tells whether a
 * point is on it.
 */
#include "components/scrollbars/thumb_geometry.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

TEST(ThumbGeometry, SizesAndPlacesTheThumb) {
  struct Case {
    const char *name;
    float viewport, max, offset;
    bool shown;
    float top, length;
  };
  // The track is the viewport less 4 px at each end. Half way, 200 leaves 192; half the content is
  // visible, so the thumb is 96 and its top 4 + 0.5 * 96 = 52. For 100 over 10,000 the thumb is
  // held at 25, so the end is 4 + 92 - 25 = 71.
  const Case cases[] = {
      {"content fits", 100, 0, 0, false, 0, 0},
      {"no viewport", 0, 100, 0, false, 0, 0},
      {"8 px viewport has no track", 8, 100, 0, false, 0, 0},
      {"a track under 1 px shows no bar", 8.5f, 100, 0, false, 0, 0},
      {"9 px viewport: the minimum is cut to the 1 px track", 9, 100, 0, true, 4, 1},
      {"100 over 10,000 at the end", 100, 9900, 9900, true, 71, 25},
      {"100 over 10,000 at the top", 100, 9900, 0, true, 4, 25},
      {"offset past the end is clamped", 100, 9900, 20000, true, 71, 25},
      {"negative offset is clamped", 100, 9900, -50, true, 4, 25},
      {"half way", 200, 200, 100, true, 4 + 0.5f * (192 - 96), 96},
  };
  for (const auto &c : cases) {
    auto g = thumb_geometry(10, c.viewport, c.max, c.offset);
    ASSERT_EQ(g.has_value(), c.shown) << c.name;
    if (!g)
      continue;
    EXPECT_FLOAT_EQ(g->thumb_top, c.top) << c.name;
    EXPECT_FLOAT_EQ(g->thumb_length, c.length) << c.name;
    EXPECT_EQ(g->track_origin, 10) << c.name;
  }
}

TEST(ThumbGeometry, DragPinsAtBothEnds) {
  auto g = *thumb_geometry(0, 100, 9900, 0);
  // Grabbed 5 px below its top.
  EXPECT_EQ(dragged_offset(g, -500, 5), 0);
  EXPECT_EQ(dragged_offset(g, 5000, 5), 9900);
  // The thumb travels 92 - 25 = 67 px; taking the 4 px inset and the 5 px grab from 42.5 leaves
  // 33.5, half the travel and so half of 9900.
  EXPECT_FLOAT_EQ(dragged_offset(g, 4 + 5 + 33.5f, 5), 9900 / 2.f);
  // No travel: always the top.
  auto tiny = *thumb_geometry(0, 9, 100, 0);
  EXPECT_EQ(dragged_offset(tiny, 50, 0), 0);
}

TEST(ThumbGeometry, ThumbHitIsTheSixPixelsFourFromTheRight) {
  auto g = *thumb_geometry(100, 100, 9900, 0); // thumb y 104..129
  EXPECT_TRUE(on_thumb(g, 300, 290, 104));
  EXPECT_TRUE(on_thumb(g, 300, 295.9f, 128.9f));
  EXPECT_FALSE(on_thumb(g, 300, 296, 110));
  EXPECT_FALSE(on_thumb(g, 300, 289.9f, 110));
  EXPECT_FALSE(on_thumb(g, 300, 292, 129));
}

TEST(ThumbGeometry, ReadsAScrollHandle) {
  gui::ScrollHandle h;
  h.set_layout({{0, 0}, {100, 100}}, {0, 9900});
  // The handle's offset is negative when scrolled down, while the thumb takes it as positive.
  h.set_offset({0, -9900});
  auto g = scroll_handle_thumb_geometry(h, 0, 100);
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->thumb_top, 71);
}

} // namespace
} // namespace selvor::components
