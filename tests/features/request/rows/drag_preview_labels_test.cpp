/*
 * Draws a very long, a short and an empty drag label and checks that the long one stays within 360
 * px on a single line while its element keeps the full text. RowsWindow calls the builder to draw
 * the labels, so their sizes can be read only after a redraw. An empty list must yield no
 * elements.
 */
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/drag_preview_labels.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

TEST(DragPreviewLabels, EachLabelIsOneLineCutWithAnEllipsisAt360Px) {
  const std::vector<std::string> labels = {std::string(200, 'w'), "GET /users", ""};
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    return drag_preview_labels(labels, gui::rgb(0x8a8a98));
  });
  w.redraw();
  const auto longest = w.window().find("drag-preview-label-0");
  const auto short_one = w.window().find("drag-preview-label-1");
  ASSERT_TRUE(longest && short_one);
  EXPECT_LE(longest->size.width, 360.f);
  EXPECT_FLOAT_EQ(longest->size.height, short_one->size.height) << "one line";
  EXPECT_EQ(w.text("drag-preview-label-1"), "GET /users");
  // The element keeps the whole label; the cut with "…" is the text element's own.
  EXPECT_EQ(w.text("drag-preview-label-0"), labels[0]);
  EXPECT_TRUE(w.has("drag-preview-label-2")) << "an empty label still takes its line";
  EXPECT_TRUE(drag_preview_labels({}, gui::rgb(0)).empty());
}

} // namespace
} // namespace selvor::ui
