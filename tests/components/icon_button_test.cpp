#include "component_window.h"

#include "components/icon_button.h"
#include "gui/element/media.h"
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

// Its own icon (here turned a quarter) sits centred; with no hover colour the box stays bare
// under the pointer but still takes the hand.
TEST(IconButton, HoldsTheCallersIconAndMayGoWithoutAHoverFill) {
  const gui::Hsla tint = gui::Hsla::from_rgba(0x3080ffff);
  const gui::Hsla hover = gui::Hsla::from_rgba(0x404040ff);
  struct Case {
    std::optional<gui::Hsla> hover;
    std::optional<gui::Hsla> filled;
  };
  for (const Case &k : {Case{hover, hover}, Case{std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(k.hover.has_value());
    ComponentWindow w([&] {
      return icon_button(
          "i",
          gui::svg("icons/plus.svg").size(10).color(tint).transform(gui::Transform::rotate(1.5f)),
          k.hover, IconButtonSize{22, 0, 6});
    });
    const gui::Bounds b = w.bounds("i");
    EXPECT_EQ(b.size, (gui::Size{22, 22}));
    EXPECT_EQ(w.icon_tint("i"), tint);
    const auto svgs = w.window().window().scene().all<gui::SvgPrimitive>();
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(svgs[0]->bounds.center(), b.center());
    EXPECT_EQ(w.cursor("i"), gui::CursorStyle::pointing_hand);
    w.hover("i");
    EXPECT_EQ(w.fill("i"), k.filled);
  }
}

} // namespace
} // namespace selvor::components
