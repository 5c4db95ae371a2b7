/*
 * Paints an icon button in a small window and checks the frame it produces: box size, icon tint
 * and place, cursor, and fill at rest, hovered and held. Each pass of a loop builds its own
 * window, so no pointer state carries over between cases. Order matters within a pass: resting
 * values are read first, since hover() moves the pointer and redraws, and later reads see that new
 * frame.
 */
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
  // The sizes are the default, a named preset and one written out: {20, 13, 4} must paint a 20 px
  // box with a 13 px icon.
  for (const Case &k :
       {Case{{}, 32, 16}, Case{bar_icon_button, 20, 12}, Case{{20, 13, 4}, 20, 13}}) {
    SCOPED_TRACE(k.box);
    ComponentWindow w([&] { return icon_button("i", "icons/plus.svg", tint, hover, k.size); });
    const gui::Bounds b = w.bounds("i");
    EXPECT_EQ(b.size, (gui::Size{k.box, k.box}));
    EXPECT_EQ(w.icon_tint("i"), tint);
    // Read from the frame at rest and used before hover() draws another; the count is asserted
    // first because svgs[0] needs an icon to exist.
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
  // A hover colour was passed in, so the missing fill comes from the final false argument, not
  // from a missing colour.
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

// A caller that dims the icon itself keeps the box unfaded when the button cannot act; a live one
// takes the hover fill and, while held, the pressed fill.
TEST(IconButton, StatesGiveThePressedFillAndMayKeepADisabledBoxUnfaded) {
  const gui::Hsla hover = gui::Hsla::from_rgba(0x404040ff);
  const gui::Hsla held = gui::Hsla::from_rgba(0x606060ff);
  const gui::Hsla dim = gui::Hsla::from_rgba(0x707070ff);
  struct Case {
    bool fades, enabled;
    float opacity;
  };
  for (const Case &k : {Case{true, false, 0.4f}, Case{false, false, 1.f}, Case{false, true, 1.f}}) {
    SCOPED_TRACE(::testing::Message() << "fades " << k.fades << " enabled " << k.enabled);
    ComponentWindow w([&] {
      return icon_button("i", gui::svg("icons/plus.svg").size(14).color(dim),
                         IconButtonStates{.hover = hover, .active = held, .fades = k.fades},
                         {22, 14, 4}, k.enabled);
    });
    // The product of the opacity pushes in the frame: 0.4 for the faded case, and still 1 when
    // nothing is pushed.
    float opacity = 1;
    for (const auto *o : w.window().window().scene().all<gui::PushOpacity>())
      opacity *= o->opacity;
    EXPECT_FLOAT_EQ(opacity, k.opacity);
    EXPECT_EQ(w.icon_tint("i"), dim);
    EXPECT_EQ(w.cursor("i") == gui::CursorStyle::pointing_hand, k.enabled);
    w.hover("i");
    // Wrapped in an optional because a bare colour and nullopt share no common type for the
    // conditional.
    EXPECT_EQ(w.fill("i"), k.enabled ? std::optional(hover) : std::nullopt);
    w.window().mouse_down(w.bounds("i").center());
    // fill() reads the painted scene, so the press shows only after a redraw; the pointer is still
    // over the button, so the held colour must win over the hover one.
    w.window().draw();
    EXPECT_EQ(w.fill("i"), k.enabled ? std::optional(held) : std::nullopt);
  }
}

} // namespace
} // namespace selvor::components
