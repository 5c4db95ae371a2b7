#include "component_window.h"

#include "components/search_bar.h"
#include "components/spinner_icon.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// The loader is 13 px in the accent colour; only while it is told to turn does it ask for
// frames, so a loader at rest leaves the window idle.
TEST(SpinnerIcon, TurnsOnlyWhileToldAndKeepsItsSize) {
  ShellColors c;
  c.text_accent = gui::Hsla::from_rgba(0x3080ffff);
  for (const bool animate : {false, true}) {
    SCOPED_TRACE(animate ? "turning" : "still");
    ComponentWindow w([&] { return gui::div().id("box").child(spinner_icon("spin", animate, c)); });
    EXPECT_EQ(w.bounds("box").size, (gui::Size{13, 13}));
    EXPECT_EQ(w.icon_tint("box"), c.text_accent);
    w.window().draw();
    EXPECT_EQ(w.window().window().frame_requested(), animate);
  }
}

// The search bar's row: its field and buttons 8 px apart, centred on one line, a rule below.
TEST(SearchBarFrame, PlacesItsChildrenInARowEightPixelsApart) {
  ShellColors c;
  c.border_variant = gui::Hsla::from_rgba(0x808080ff);
  ComponentWindow w([&] {
    return search_bar_frame("bar", c)
        .child(gui::div().id("field").w(100).h(28))
        .child(gui::div().id("step").w(24).h(24));
  });
  const gui::Bounds field = w.bounds("field");
  const gui::Bounds step = w.bounds("step");
  EXPECT_FLOAT_EQ(step.left() - field.right(), 8);
  EXPECT_FLOAT_EQ(step.center().y, field.center().y);
  EXPECT_FLOAT_EQ(w.bounds("bar").bottom() - field.bottom(), 8 + 1);
}

} // namespace
} // namespace selvor::components
