// The per-item pieces of the git lists and the feedback form, their presses through the seams.
#include "tests/features/request/rows/rows_window.h"

#include "features/git/panel/git_list_chips.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

TEST(KeystrokeLabels, OneLabelPerKeystrokeAsTheHintsReadIt) {
  RowsWindow w([](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    auto labels = keystroke_labels({"a", "ctrl-s", ""}, default_shell_colors().text_muted);
    for (std::size_t i = 0; i < labels.size(); ++i)
      out.push_back(gui::div().flex_row().child(
          gui::div().id(gui::ElementId("label", i)).child(std::move(labels[i]))));
    return out;
  });
  EXPECT_EQ(w.text("label-0"), "A");
  EXPECT_EQ(w.text("label-1"), "Ctrl-S");
  EXPECT_EQ(w.text("label-2"), "-") << "an empty keystroke shows the minus key";
  // One character sits in a 14 px square; a longer label takes its own width.
  for (const char *one : {"label-0", "label-2"}) {
    const auto box = w.window().find(one);
    ASSERT_TRUE(box) << one;
    EXPECT_EQ(box->size.width, 14.0F) << one;
  }
  EXPECT_GT(w.window().find("label-1")->size.width, 14.0F);
}

TEST(FeedbackScreenshots, RemoveHandsOverTheChipsOwnIndex) {
  std::vector<std::size_t> removed;
  std::vector<std::filesystem::path> shots = {
      "/tmp/a.png", "/tmp/" + std::string(120, 'b') + ".png", "/tmp/c.png"};
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    for (std::size_t i = 0; i < shots.size(); ++i)
      out.push_back(feedback_screenshot_chip(i, shots[i], default_shell_colors(),
                                             [&](std::size_t index) { removed.push_back(index); }));
    return out;
  });
  // A long name is cut: the remove button stays inside the chip.
  auto chip = w.window().find("feedback-screenshot-1");
  auto remove = w.window().find("feedback-screenshot-remove-1");
  ASSERT_TRUE(chip && remove);
  EXPECT_LE(remove->origin.x + remove->size.width, chip->origin.x + chip->size.width);
  w.press("feedback-screenshot-remove-2");
  shots.erase(shots.begin());
  w.redraw();
  w.press("feedback-screenshot-remove-1");
  EXPECT_FALSE(w.has("feedback-screenshot-2"));
  EXPECT_EQ(removed, (std::vector<std::size_t>{2, 1}));
}

} // namespace
} // namespace selvor::ui
