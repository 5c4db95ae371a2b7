#include "component_window.h"

#include "components/menu_card.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// A row acts on the press and stops it; a press on the card between rows stops there too, so
// nothing beneath a menu ever sees a press meant for it.
TEST(MenuCard, ARowActsAndNoPressReachesWhatLiesBeneath) {
  ShellColors c;
  int acted = 0;
  int beneath = 0;
  ComponentWindow w(
      [&] {
        return gui::div()
            .id("under")
            .relative()
            .w(300)
            .h(100)
            .on_mouse_down(gui::MouseButton::left,
                           [&](const gui::MouseDownEvent &, gui::Window &) { ++beneath; })
            .child(menu_card(c).id("card").child(menu_row("row-copy", "Copy", std::string("Ctrl+C"),
                                                          c, [&](gui::Window &) { ++acted; })));
      },
      {320, 160});
  const gui::Bounds card = w.bounds("card");
  EXPECT_FLOAT_EQ(card.size.width, 180);
  const auto row = w.window().text_of("row-copy");
  ASSERT_TRUE(row);
  EXPECT_NE(row->find("Copy"), std::string::npos);
  EXPECT_NE(row->find("Ctrl+C"), std::string::npos);

  ASSERT_TRUE(w.window().click("row-copy"));
  EXPECT_EQ(acted, 1);
  // Below the row, inside the card's padding.
  const gui::Point padding{card.center().x, card.bottom() - 2};
  w.window().mouse_down(padding);
  w.window().mouse_up(padding);
  EXPECT_EQ(acted, 1);
  EXPECT_EQ(beneath, 0);
  // The same place outside the card reaches what lies beneath.
  const gui::Point outside{card.right() + 40, card.bottom() - 2};
  w.window().mouse_down(outside);
  EXPECT_EQ(beneath, 1);
}

} // namespace
} // namespace selvor::components
