/*
 * Styles an empty card in the two given colours; the caller adds the content as children.
 */
#include "components/tooltip_card.h"

namespace selvor::components {

gui::Div tooltip_card(gui::Hsla background, gui::Hsla border) {
  return gui::div()
      .px(8)
      .py(4)
      .rounded(6)
      .border(1)
      .border_color(border)
      .bg(background)
      .text_size(12);
}

} // namespace selvor::components
