#include "component_window.h"

#include "components/button.h"
#include "gui/platform/cursor.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

const gui::Hsla fill = gui::Hsla::from_rgba(0x202020ff);
const gui::Hsla hover = gui::Hsla::from_rgba(0x404040ff);
const gui::Hsla ink = gui::Hsla::from_rgba(0xe0e0e0ff);

// A look sets what it names and nothing else: its height or the label's, its fill, and the
// hover fill and pointer only while the button is live.
TEST(Button, DrawsItsLookAndHoversOnlyWhileLive) {
  struct Case {
    const char *name;
    ButtonLook look;
    bool live;
    float height; // 0: sized by its label
    std::optional<gui::Hsla> rest, under_pointer;
    gui::CursorStyle cursor;
  };
  const Case cases[] = {
      {"footer",
       {.height = 22, .padding_x = 4, .text = ink, .hover_fill = hover},
       true,
       22,
       std::nullopt,
       hover,
       gui::CursorStyle::pointing_hand},
      {"outlined",
       {.height = 30, .border = 1, .fill = fill, .hover_fill = hover},
       true,
       30,
       fill,
       hover,
       gui::CursorStyle::pointing_hand},
      {"not live",
       {.height = 24, .fill = fill, .hover_fill = hover},
       false,
       24,
       fill,
       fill,
       gui::CursorStyle::arrow},
      {"no height",
       {.padding_x = 9, .text_size = 12},
       true,
       0,
       std::nullopt,
       std::nullopt,
       gui::CursorStyle::pointing_hand},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ComponentWindow w([&] { return button("b", "Save", k.look, k.live); });
    const gui::Bounds b = w.bounds("b");
    if (k.height > 0)
      EXPECT_EQ(b.size.height, k.height);
    else
      EXPECT_GT(b.size.height, 0);
    EXPECT_GT(b.size.width, 2 * k.look.padding_x); // the label is inside the padding
    EXPECT_EQ(w.window().text_of("b").value_or(""), "Save");
    EXPECT_EQ(w.fill("b"), k.rest);
    EXPECT_EQ(w.cursor("b"), k.cursor);
    w.hover("b");
    EXPECT_EQ(w.fill("b"), k.under_pointer);
  }
}

// An icon goes before the label in its own colour, or the text's; the vertical padding adds to
// the height the label gives.
TEST(Button, AnIconBeforeTheLabelAndAVerticalPadding) {
  const gui::Hsla tint = gui::Hsla::from_rgba(0x3080ffff);
  auto height = [](const ButtonLook &look) {
    ComponentWindow w([&] { return button("b", "Save", look); });
    return w.bounds("b").size.height;
  };
  const ButtonLook plain{.padding_x = 8, .text = ink};
  ButtonLook padded = plain;
  padded.padding_y = 3;
  EXPECT_EQ(height(padded), height(plain) + 6);

  struct Case {
    std::optional<gui::Hsla> icon_color;
    gui::Hsla painted;
  };
  for (const Case &k : {Case{tint, tint}, Case{std::nullopt, ink}}) {
    ButtonLook look{.padding_x = 8, .gap = 6, .text = ink};
    look.icon = "icons/plus.svg";
    look.icon_size = 13;
    look.icon_color = k.icon_color;
    ComponentWindow w([&] { return button("b", "Save", look); });
    const gui::Bounds b = w.bounds("b");
    const auto svgs = w.window().window().scene().all<gui::SvgPrimitive>();
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(svgs[0]->bounds.size, (gui::Size{13, 13}));
    EXPECT_EQ(svgs[0]->bounds.origin.x, b.origin.x + 8); // first, inside the padding
    EXPECT_EQ(svgs[0]->color, k.painted);
    EXPECT_EQ(w.window().text_of("b").value_or(""), "Save");
  }
}

// A look with a pressed fill shows it while the live button is held, over the hover fill.
TEST(Button, APressedFillWhileHeld) {
  const gui::Hsla held = gui::Hsla::from_rgba(0x606060ff);
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live);
    ComponentWindow w([&] {
      return button("b", "Create", {.height = 22, .hover_fill = hover, .active_fill = held}, live);
    });
    w.hover("b");
    w.window().mouse_down(w.bounds("b").center());
    w.window().draw();
    EXPECT_EQ(w.fill("b"), live ? std::optional(held) : std::nullopt);
  }
}

} // namespace
} // namespace selvor::components
