/*
 * Supplies only the row's spacing, bottom rule and inherited text style; the rule's colour comes
 * from the frame's palette.
 */
#include "components/search_bar.h"

namespace selvor::components {

gui::Div search_bar_frame(const char *id, const ShellColors &c) {
  return gui::div()
      .id(id)
      .flex_row()
      .items_center()
      .gap(8)
      .pb(8)
      .mb(8)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .font_family("Inter")
      .text_size(11);
}

} // namespace selvor::components
