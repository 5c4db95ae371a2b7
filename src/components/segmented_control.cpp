#include "components/segmented_control.h"

namespace selvor::components {

gui::Div segmented_frame(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(2)
      .p(2)
      .rounded(6)
      .border(1)
      .border_color(c.border.with_alpha(0.6f))
      .bg(c.element_background)
      .flex_none();
}

} // namespace selvor::components
