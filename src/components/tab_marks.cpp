/*
 * Places the two moving marks of a tab strip; both take position, width and opacity from a
 * `TabMark` as given, so easing is left to the caller.
 */
#include "components/tab_marks.h"

#include <utility>

namespace selvor::components {

gui::Div tab_hover_pill(gui::ElementId id, TabMark mark, gui::Hsla fill) {
  return gui::div()
      .id(std::move(id))
      .absolute()
      .top(4)
      .bottom(4)
      .left(mark.x)
      .w(mark.width)
      .rounded(5)
      .bg(fill)
      .opacity(mark.opacity);
}

// Sits flush with the strip's bottom edge, hence the square lower corners.
gui::Div tab_underline(gui::ElementId id, TabMark mark, gui::Hsla accent) {
  return gui::div()
      .id(std::move(id))
      .absolute()
      .bottom(0)
      .h(2)
      .left(mark.x)
      .w(mark.width)
      .rounded(gui::Corners<float>{999, 999, 0, 0})
      .bg(accent)
      .opacity(mark.opacity);
}

} // namespace selvor::components
