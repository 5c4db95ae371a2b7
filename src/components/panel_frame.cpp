/*
 * Builds the empty shell of a right-docked panel; a zero minimum height lets it shrink below its
 * content, so an inner area can scroll.
 */
#include "components/panel_frame.h"

#include <utility>

namespace selvor::components {

gui::Div side_panel_frame(gui::ElementId id, float width, float min_width, gui::Hsla fill,
                          gui::Hsla border) {
  return gui::div()
      .id(std::move(id))
      .flex_col()
      .relative()
      .w(width)
      .flex_none()
      .min_w(min_width)
      .min_h(0)
      .bg(fill)
      .border(gui::layout::Edges{0, 0, 0, 1})
      .border_color(border);
}

} // namespace selvor::components
