#include "component_window.h"

#include "components/delete_button.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// The switcher's "×" turns red on its own hover; a panel row's button while its row, of the
// "kv-delete" group, is hovered.
TEST(DeleteButton, TurnsRedUnderThePointer) {
  const auto &c = ui::default_shell_colors();
  {
    ComponentWindow w([&] { return delete_button("d", c); });
    EXPECT_EQ(w.bounds("d").size, (gui::Size{18, 18}));
    EXPECT_EQ(w.window().text_of("d").value_or(""), "×");
    EXPECT_EQ(w.fill("d"), std::nullopt);
    w.hover("d");
    EXPECT_EQ(w.fill("d"), c.error.with_alpha(0.1f));
  }
  {
    ComponentWindow w([&] {
      return gui::div()
          .id("row")
          .group("kv-delete")
          .w(200)
          .h(40)
          .flex_row()
          .justify_end()
          .child(row_delete_button("r", c));
    });
    EXPECT_EQ(w.bounds("r").size, (gui::Size{26, 26}));
    EXPECT_EQ(w.fill("r"), std::nullopt);
    EXPECT_EQ(w.icon_tint("r"), c.text_placeholder);
    w.hover("row"); // anywhere on its row, not only on the button
    EXPECT_EQ(w.fill("r"), c.error.with_alpha(0.1f));
    EXPECT_EQ(w.icon_tint("r"), c.error);
  }
}

} // namespace
} // namespace selvor::components
