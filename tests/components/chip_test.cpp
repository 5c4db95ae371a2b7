#include "component_window.h"

#include "components/chip.h"
#include "gui/platform/cursor.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

const gui::Hsla chip_fill = gui::Hsla::from_rgba(0x203040ff);
const gui::Hsla chip_hover = gui::Hsla::from_rgba(0x404040ff);
const gui::Hsla chip_ink = gui::Hsla::from_rgba(0xe0e0e0ff);

// A chosen chip keeps its fill under the pointer; one that is not shows the hover fill; a chip
// that only shows a state has neither the hover nor the pointing hand.
TEST(Chip, ChosenKeepsItsFillOthersHover) {
  struct Case {
    const char *name;
    ChipLook look;
    std::optional<gui::Hsla> rest, under_pointer;
    gui::CursorStyle cursor;
  };
  const Case cases[] = {
      {"chosen",
       {.text = chip_ink, .fill = chip_fill, .hover_fill = chip_hover},
       chip_fill,
       chip_fill,
       gui::CursorStyle::pointing_hand},
      {"not chosen",
       {.text = chip_ink, .hover_fill = chip_hover},
       std::nullopt,
       chip_hover,
       gui::CursorStyle::pointing_hand},
      {"a state",
       {.text = chip_ink, .fill = chip_fill, .live = false},
       chip_fill,
       chip_fill,
       gui::CursorStyle::arrow},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ComponentWindow w([&] { return chip("c", "Skipped 2", k.look); });
    EXPECT_EQ(w.bounds("c").size.height, 24);
    EXPECT_EQ(w.window().text_of("c").value_or(""), "Skipped 2");
    EXPECT_EQ(w.fill("c"), k.rest);
    EXPECT_EQ(w.cursor("c"), k.cursor);
    w.hover("c");
    EXPECT_EQ(w.fill("c"), k.under_pointer);
  }
}

// Without a height the padding sizes it around the label; a count comes after the label.
TEST(Chip, PaddingSizesItAndTheCountFollowsTheLabel) {
  ComponentWindow plain([] { return chip("c", "3 passed", {.height = std::nullopt}); });
  ComponentWindow padded([] {
    return chip("c", "3 passed", {.height = std::nullopt, .padding_y = 3}, std::string("12"));
  });
  EXPECT_EQ(padded.bounds("c").size.height, plain.bounds("c").size.height + 6);
  EXPECT_GT(padded.bounds("c").size.width, plain.bounds("c").size.width);
  EXPECT_EQ(padded.window().text_of("c").value_or(""), "3 passed12");
}

// The choice look tints the chosen chip towards the accent and mutes the others.
TEST(Chip, ChoiceLookFollowsTheChoice) {
  const auto &c = ui::default_shell_colors();
  const ChipLook chosen = choice_chip_look(true, c), other = choice_chip_look(false, c);
  EXPECT_EQ(chosen.text, c.text_accent);
  EXPECT_EQ(chosen.fill, c.background.towards(c.text_accent, 0.1f));
  EXPECT_EQ(other.text, c.text_muted);
  EXPECT_EQ(other.fill, std::nullopt);
  EXPECT_EQ(other.hover_fill, c.element_hover);
}

} // namespace
} // namespace selvor::components
