/*
 * Paints the checkbox in each listed state and reads its border, background and mark from the
 * scene. The box is found by its 16 px size, as only the outer 20 px square carries an id. Resting
 * colours are checked before the hover, which redraws and may change the border.
 */
#include "component_window.h"

#include "components/tri_state_checkbox.h"
#include "gui/scene/scene.h"

#include <gtest/gtest.h>

#include <optional>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// Six different colours, so that one used in another's place makes a comparison fail.
const TriStateColors colours{.border = gui::Hsla::from_rgba(0x808080ff),
                             .border_variant = gui::Hsla::from_rgba(0x505050ff),
                             .background = gui::Hsla::from_rgba(0x101010ff),
                             .element_background = gui::Hsla::from_rgba(0x202020ff),
                             .mark = gui::Hsla::from_rgba(0x3080ffff),
                             .mark_disabled = gui::Hsla::from_rgba(0x606060ff)};

// The one 16 px box painted inside the square.
const gui::QuadPrimitive *inner_box(ComponentWindow &w) {
  // Stays null when no quad has that exact size, so callers assert on it before reading; if
  // several match, the last one painted wins.
  const gui::QuadPrimitive *out = nullptr;
  for (const auto *q : w.window().window().scene().all<gui::QuadPrimitive>())
    if (q->bounds.size == gui::Size{16, 16})
      out = q;
  return out;
}

// Each state draws its mark (none, dash, tick) in the accent, or the disabled colour; the box is
// centred in its square, and only a live box fades its border under the pointer.
TEST(TriStateCheckbox, MarksTheStateAndFadesItsBorderOnlyWhileLive) {
  struct Case {
    std::uint8_t state;
    bool disabled;
    std::optional<gui::Hsla> mark;
  };
  // State 0 has no mark, live or disabled; state 2 appears both ways to show that disabling
  // changes the mark's colour and does not remove it.
  for (const Case &k :
       {Case{0, false, std::nullopt}, Case{1, false, colours.mark}, Case{2, false, colours.mark},
        Case{2, true, colours.mark_disabled}, Case{0, true, std::nullopt}}) {
    SCOPED_TRACE(::testing::Message() << int(k.state) << " disabled " << k.disabled);
    ComponentWindow w([&] { return tri_state_checkbox(k.state, k.disabled, colours).id("t"); });
    const gui::Bounds square = w.bounds("t");
    EXPECT_EQ(square.size, (gui::Size{20, 20}));
    const auto *box = inner_box(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->bounds.center(), square.center());
    EXPECT_EQ(box->border_color, k.disabled ? colours.border_variant : colours.border);
    EXPECT_EQ(box->background.color,
              k.disabled ? colours.element_background.with_alpha(0.6f) : colours.background);
    const auto svgs = w.window().window().scene().all<gui::SvgPrimitive>();
    // This counts marks but does not tell a dash from a tick: states 1 and 2 both expect one icon.
    ASSERT_EQ(svgs.size(), k.mark ? 1u : 0u);
    if (k.mark) {
      EXPECT_EQ(svgs[0]->color, *k.mark);
    }
    w.hover("t");
    // hover() has drawn a new frame, so the box is looked up again instead of reading the earlier
    // frame's pointer.
    box = inner_box(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->border_color,
              k.disabled ? colours.border_variant : colours.border.with_alpha(0.7f));
  }
}

} // namespace
} // namespace selvor::components
