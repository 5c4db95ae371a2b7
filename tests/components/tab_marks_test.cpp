#include "component_window.h"

#include "components/panel_frame.h"
#include "components/tab_marks.h"
#include "gui/element/div.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using selvor::testing::ComponentWindow;

const gui::Hsla accent = gui::Hsla::from_rgba(0x3080ffff);
const gui::Hsla fill = gui::Hsla::from_rgba(0x404040ff);

// Inside a 300 x 36 strip: the pill spans the tab's x and width 4 px in from the top and the
// bottom, the underline is 2 px at the very bottom.
TEST(TabMarks, StandAtTheirTabInsideTheStrip) {
  ComponentWindow w([&] {
    return gui::div()
        .id("strip")
        .relative()
        .w(300)
        .h(36)
        .child(tab_hover_pill("pill", {40, 60, 1}, fill))
        .child(tab_underline("line", {120, 50, 1}, accent));
  });
  const gui::Bounds strip = w.bounds("strip");
  const gui::Bounds pill = w.bounds("pill");
  EXPECT_EQ(pill.origin, (gui::Point{strip.origin.x + 40, strip.origin.y + 4}));
  EXPECT_EQ(pill.size, (gui::Size{60, 28}));
  EXPECT_EQ(w.fill("pill"), fill);
  const gui::Bounds line = w.bounds("line");
  EXPECT_EQ(line.origin, (gui::Point{strip.origin.x + 120, strip.origin.y + 34}));
  EXPECT_EQ(line.size, (gui::Size{50, 2}));
  EXPECT_EQ(w.fill("line"), accent);
}

// A docked panel keeps its width beside growing content, and never goes under its minimum.
TEST(SidePanelFrame, KeepsItsWidthAndItsMinimum) {
  ComponentWindow w(
      [&] {
        return gui::div()
            .flex_row()
            .w(400)
            .h(100)
            .child(gui::div().id("main").grow())
            .child(side_panel_frame("wide", 120, 80, fill, accent))
            .child(side_panel_frame("narrow", 20, 80, fill, accent));
      },
      {420, 120});
  EXPECT_EQ(w.bounds("wide").size, (gui::Size{120, 100}));
  EXPECT_EQ(w.bounds("narrow").size.width, 80);
  EXPECT_EQ(w.bounds("main").size.width, 200);
  EXPECT_EQ(w.fill("wide"), fill);
}

} // namespace
} // namespace selvor::components
