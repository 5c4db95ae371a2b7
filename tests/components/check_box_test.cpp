#include "component_window.h"

#include "components/check_box.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// Off is the field fill with no tick (unless asked to keep it), on is the accent with the
// tick; a value between blends, and one outside 0..1 is held to it.
TEST(CheckBox, FillAndTickFollowHowFarItIsOn) {
  const auto &c = ui::default_shell_colors();
  struct Case {
    float on;
    bool icon_always;
    gui::Hsla fill;
    bool tick;
  };
  const Case cases[] = {
      {0, false, field_fill(c), false},
      {0, true, field_fill(c), true},
      {1, false, field_fill(c).towards(c.text_accent, 1), true},
      {0.5f, false, field_fill(c).towards(c.text_accent, 0.5f), true},
      {7, false, field_fill(c).towards(c.text_accent, 1), true},
      {-1, false, field_fill(c), false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(::testing::Message() << k.on << " " << k.icon_always);
    ComponentWindow w([&] { return check_box("box", k.on, c, k.icon_always); });
    EXPECT_EQ(w.bounds("box").size, (gui::Size{16, 16}));
    EXPECT_EQ(w.fill("box"), k.fill);
    EXPECT_EQ(w.window().window().scene().all<gui::SvgPrimitive>().size(), k.tick ? 1u : 0u);
  }
}

} // namespace
} // namespace selvor::components
