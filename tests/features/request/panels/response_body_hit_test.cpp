/*
 * Checks two functions against a scroll handle laid out by hand, with no window: one decides
 * whether a point counts as the response body, the other moves the body by one step while a drag
 * is held outside it. The step changes both the handle and the armed state, so the tests read both
 * back after the call.
 */
#include "features/request/panels/response_body_hit.h"

#include <gtest/gtest.h>

namespace selvor::layout {
namespace {

// The viewport covers x 100..500 and y 200..500. Offsets run from 0 at the top down to -max_offset
// at the end, so callers pass them as negative numbers.
gui::ScrollHandle body(float max_offset, float offset = 0) {
  gui::ScrollHandle h;
  h.set_layout({{100, 200}, {400, 300}}, {0, max_offset});
  h.set_offset({0, offset});
  return h;
}

TEST(ResponseBodyHit, KeepsTheScrollbarStripOnlyWhenTheBodyScrolls) {
  struct Case {
    const char *name;
    bool body_tab, response;
    float max;
    gui::Point p;
    bool want;
  };
  const Case cases[] = {
      {"inside", true, true, 500, {300, 300}, true},
      {"right strip of a scrolling body", true, true, 500, {490, 300}, false},
      {"right strip of a body that fits", true, true, 0, {490, 300}, true},
      {"left edge counts", true, true, 500, {100, 200}, true},
      {"right edge does not", true, true, 0, {500, 300}, false},
      {"below", true, true, 0, {300, 500}, false},
      {"headers tab", false, true, 0, {300, 300}, false},
      {"no response", true, false, 0, {300, 300}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(response_body_hit(c.body_tab, c.response, body(c.max), c.p), c.want) << c.name;
}

TEST(ResponseBodyHit, AutoScrollStepsTowardsThePointer) {
  struct Case {
    const char *name;
    float pointer_y, offset, want_offset;
    bool moved, still_armed;
  };
  // The body spans y 200..500 and scrolls by up to 1000 px.
  const Case cases[] = {
      {"3 px below: the 6 px minimum", 503, -100, -106, true, true},
      {"200 px above: the 48 px maximum", 0, -100, -52, true, true},
      {"40 px below: half the distance", 540, -100, -120, true, true},
      {"at the end already", 600, -1000, -1000, false, false},
      {"inside: disarms", 300, -100, -100, false, false},
  };
  for (const auto &c : cases) {
    auto h = body(1000, c.offset);
    // Half the distance, kept within 6..48 px, is the step: at y 540 the pointer is 40 px below
    // 500, so -100 becomes -120.
    AutoScroll a{true, {300, c.pointer_y}};
    EXPECT_EQ(response_body_autoscroll_step(a, h, true), c.moved) << c.name;
    EXPECT_EQ(h.offset().y, c.want_offset) << c.name;
    EXPECT_EQ(a.armed, c.still_armed) << c.name;
  }
  auto h = body(1000, -100);
  AutoScroll idle{false, {300, 600}};
  EXPECT_FALSE(response_body_autoscroll_step(idle, h, true));
  // Same pointer and room to scroll, but the drag is over: the step must also clear the armed
  // flag.
  AutoScroll no_drag{true, {300, 600}};
  EXPECT_FALSE(response_body_autoscroll_step(no_drag, h, false));
  EXPECT_FALSE(no_drag.armed);
  EXPECT_EQ(h.offset().y, -100);
}

} // namespace
} // namespace selvor::layout
