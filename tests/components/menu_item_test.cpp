#include "component_window.h"

#include "components/menu_item.h"
#include "gui/platform/cursor.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// A row is as high as its look says, shows the hover fill and the pointing hand, keeps a chosen
// row's fill at rest, and puts the key binding's text (when there is one) at its right end.
TEST(MenuItem, HeightFillHoverAndShortcut) {
  const auto &c = ui::default_shell_colors();
  struct Case {
    const char *name;
    MenuItemLook look;
    std::optional<std::string> shortcut;
    std::string text;
  };
  MenuItemLook chosen = popup_item_look(c);
  chosen.height = 30;
  chosen.fill = c.element_selected;
  const Case cases[] = {
      {"pop-up", popup_item_look(c), std::string("Ctrl+N"), "New RequestCtrl+N"},
      {"no shortcut", popup_item_look(c), std::string(), "New Request"},
      {"chosen", chosen, std::nullopt, "New Request"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ComponentWindow w([&] {
      return gui::div().w(240).flex_col().child(
          menu_item("m", "New Request", k.look, c, k.shortcut));
    });
    const gui::Bounds b = w.bounds("m");
    EXPECT_EQ(b.size.height, k.look.height);
    EXPECT_EQ(b.size.width, 240);
    EXPECT_EQ(w.window().text_of("m").value_or(""), k.text);
    EXPECT_EQ(w.fill("m"), k.look.fill);
    EXPECT_EQ(w.cursor("m"), gui::CursorStyle::pointing_hand);
    w.hover("m");
    EXPECT_EQ(w.fill("m"), c.element_hover);
  }
}

// A label too long for the row is cut so that the shortcut keeps its place; told not to cut,
// the label keeps its whole width.
TEST(MenuItem, LongLabelIsCutUnlessToldNot) {
  const auto &c = ui::default_shell_colors();
  const std::string label = "Open the collection that was linked from another folder last week";
  auto width_of = [&](bool cut) {
    MenuItemLook look = popup_item_look(c);
    look.cut_label = cut;
    ComponentWindow w([&] {
      return gui::div().w(200).child(menu_item("m", label, look, c, std::string("Ctrl+O")));
    });
    return w.bounds("m").size.width;
  };
  EXPECT_EQ(width_of(true), 200);
  EXPECT_GT(width_of(false), 200);
}

} // namespace
} // namespace selvor::components
