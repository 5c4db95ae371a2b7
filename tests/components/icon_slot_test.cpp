/*
 * Builds a slot in each of its forms, gives it an id so the window can find it, and compares the
 * painted square, tint and icon count with the case's expectations. The builders hold the colours
 * by reference and run on each render, so those colours must outlive the windows.
 */
#include "component_window.h"

#include "components/icon_slot.h"
#include "gui/element/media.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// The slot keeps its square whether it holds the accent icon, nothing, or an element of the
// caller's, and centres what it holds.
TEST(IconSlot, KeepsItsSquareAndCentresWhatItHolds) {
  ShellColors c;
  c.text_accent = gui::Hsla::from_rgba(0x3080ffff);
  const gui::Hsla tint = gui::Hsla::from_rgba(0x20c060ff);
  struct Case {
    const char *name;
    std::function<gui::Div()> build;
    float box;
    std::optional<gui::Hsla> icon;
  };
  const Case cases[] = {
      {"accent icon", [&] { return icon_slot("icons/check.svg", c); }, 12, c.text_accent},
      {"empty", [&] { return icon_slot(nullptr, c); }, 12, std::nullopt},
      {"held element",
       [&] { return icon_slot(gui::svg("icons/plus.svg").size(10).color(tint), 22); }, 22, tint},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ComponentWindow w([&] { return gui::div().id("slot-row").child(k.build().id("s")); });
    const gui::Bounds b = w.bounds("s");
    EXPECT_EQ(b.size, (gui::Size{k.box, k.box}));
    EXPECT_EQ(w.icon_tint("s"), k.icon);
    const auto svgs = w.window().window().scene().all<gui::SvgPrimitive>();
    // The empty slot must paint no icon at all, so the centre check below runs only when svgs[0]
    // exists. The held 10 px icon sits in a 22 px square, 6 px from each side.
    ASSERT_EQ(svgs.size(), k.icon ? 1u : 0u);
    if (k.icon) {
      EXPECT_EQ(svgs[0]->bounds.center(), b.center());
    }
  }
}

} // namespace
} // namespace selvor::components
