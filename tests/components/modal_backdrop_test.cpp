#include "component_window.h"

#include "components/modal_backdrop.h"
#include "gui/element/div.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using selvor::testing::ComponentWindow;

// The backdrop as the window's root child would hold it: the whole window dimmed, the card in the
// middle, a press beside the card reported once.
TEST(ModalBackdrop, DimsTheWindowCentresTheCardAndReportsAPressOutside) {
  int outside = 0;
  ComponentWindow w(
      [&] {
        return gui::div().w(300).h(200).relative().child(
            modal_backdrop("backdrop", [&](gui::Window &) {
              ++outside;
            }).child(gui::div().id("card").w(100).h(60)));
      },
      {320, 220});
  const gui::Bounds back = w.bounds("backdrop");
  EXPECT_EQ(back.size, (gui::Size{300, 200}));
  EXPECT_EQ(w.fill("backdrop"), gui::hsla(0, 0, 0, 0.42f));
  EXPECT_EQ(w.bounds("card").center(), back.center());
  ASSERT_TRUE(w.window().click("backdrop"));
  EXPECT_EQ(outside, 1);
}

} // namespace
} // namespace selvor::components
