/*
 * Turns a list of label strings into styled text elements, one for each string and in the same
 * order; an empty list gives an empty vector.
 */
#include "features/request/rows/drag_preview_labels.h"

#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::ui {

std::vector<gui::AnyElement> drag_preview_labels(const std::vector<std::string> &labels,
                                                 gui::Hsla color) {
  std::vector<gui::AnyElement> out;
  // The index forms the id, so two equal labels still get different ids.
  for (std::size_t i = 0; i < labels.size(); ++i)
    out.push_back(gui::div()
                      .id(gui::ElementId("drag-preview-label", i))
                      .max_w(360)
                      .overflow_hidden()
                      .whitespace_nowrap()
                      .text_ellipsis()
                      .text_size(12)
                      .text_color(color)
                      .child(gui::text(labels[i])));
  return out;
}

} // namespace selvor::ui
