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

} // namespace
} // namespace selvor::components
