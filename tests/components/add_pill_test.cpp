#include "component_window.h"

#include "components/add_pill.h"
#include "gui/platform/cursor.h"
#include "gui/scene/scene.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// The pill's dashed border and muted plus take the accent under the pointer, and the
// whole pill takes the hand.
TEST(AddPill, DashedAndMutedTurningTheAccentUnderThePointer) {
  ShellColors c;
  c.border = gui::Hsla::from_rgba(0x808080ff);
  c.text_muted = gui::Hsla::from_rgba(0xa0a0a0ff);
  c.text_accent = gui::Hsla::from_rgba(0x3080ffff);
  c.background = gui::Hsla::from_rgba(0x202020ff);
  ComponentWindow w([&] { return add_pill("p", "Add header", c); });
  const gui::Bounds b = w.bounds("p");
  EXPECT_EQ(b.size.height, 34);
  auto frame = [&]() -> const gui::QuadPrimitive * {
    for (const auto *q : w.window().window().scene().all<gui::QuadPrimitive>())
      if (q->bounds == w.bounds("p"))
        return q;
    return nullptr;
  };
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->border_style, gui::BorderStyle::dashed);
  EXPECT_EQ(frame()->border_color, c.border);
  EXPECT_EQ(w.icon_tint("p"), c.text_muted);
  EXPECT_EQ(w.cursor("p"), gui::CursorStyle::pointing_hand);
  w.hover("p");
  EXPECT_EQ(frame()->border_color, c.text_accent.with_alpha(0.32f));
  EXPECT_EQ(w.icon_tint("p"), c.text_accent);
  // Held down, it takes the fill of a chosen option.
  w.window().mouse_down(w.bounds("p").center());
  w.window().draw();
  EXPECT_EQ(w.fill("p"), c.background.towards(c.text_accent, 0.1f));
}

} // namespace
} // namespace selvor::components
