#include "component_window.h"

#include "components/icon_button.h"
#include "gui/platform/cursor.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

TEST(IconButton, SquareBoxWithTheIconTintedAndTheHoverFill) {
  const gui::Hsla tint = gui::Hsla::from_rgba(0x3080ffff);
  const gui::Hsla hover = gui::Hsla::from_rgba(0x404040ff);
  struct Case {
    IconButtonSize size;
    float box, icon;
  };
  for (const Case &k :
       {Case{{}, 32, 16}, Case{bar_icon_button, 20, 12}, Case{{20, 13, 4}, 20, 13}}) {
    SCOPED_TRACE(k.box);
    ComponentWindow w([&] { return icon_button("i", "icons/plus.svg", tint, hover, k.size); });
    const gui::Bounds b = w.bounds("i");
    EXPECT_EQ(b.size, (gui::Size{k.box, k.box}));
    EXPECT_EQ(w.icon_tint("i"), tint);
    const auto svgs = w.window().window().scene().all<gui::SvgPrimitive>();
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(svgs[0]->bounds.size, (gui::Size{k.icon, k.icon}));
    EXPECT_EQ(svgs[0]->bounds.center(), b.center()); // centred in its box
    EXPECT_EQ(w.fill("i"), std::nullopt);
    EXPECT_EQ(w.cursor("i"), gui::CursorStyle::pointing_hand);
    w.hover("i");
    EXPECT_EQ(w.fill("i"), hover);
  }
}

TEST(IconButton, OneThatCannotActIsDimmedWithoutHandOrHover) {
  const gui::Hsla hover = gui::Hsla::from_rgba(0x404040ff);
  ComponentWindow w([&] {
    return icon_button("i", "icons/plus.svg", gui::Hsla::from_rgba(0x3080ffff), hover,
                       toolbar_icon_button, false);
  });
  EXPECT_EQ(w.bounds("i").size, (gui::Size{24, 24}));
  EXPECT_NE(w.cursor("i"), gui::CursorStyle::pointing_hand);
  w.hover("i");
  EXPECT_EQ(w.fill("i"), std::nullopt);
}

} // namespace
} // namespace selvor::components
