/*
 * Builds one tab whose fill, text colour, hover and dot follow from `current` and `dot`. A reader
 * is told of the dot through the description, as the drawn dot has no text.
 */
#include "components/sub_tab.h"

#include "gui/element/text.h"

#include <string>
#include <utility>

namespace selvor::components {

gui::Div sub_tab(gui::ElementId id, std::string_view label, bool current, bool dot,
                 const ShellColors &c) {
  // Copied out of `c` because the hover style runs after this call, when the palette may be gone.
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::page_tab,
                   .name = std::string(label),
                   .description = dot ? "modified" : "",
                   .selected = current})
      // A narrow panel scrolls the strip; a label never wraps inside its word.
      .flex_none()
      .whitespace_nowrap()
      .h(24)
      .px(10)
      .gap(4)
      .rounded(4)
      .flex_row()
      .items_center()
      .text_size(11.5f)
      .cursor_pointer()
      .text_color(current ? c.text_accent : c.text_muted)
      .child(gui::text(std::string(label)))
      .when(current, [&](gui::Div &d) { d.bg(c.background.towards(c.text_accent, 0.1f)); })
      .when(!current,
            [=](gui::Div &d) {
              // Only tabs that are not current get this, so hovering never covers the accent tint.
              d.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
            })
      .when(dot, [&](gui::Div &d) {
        d.child(gui::div().id("tab-dot").size(5).rounded(999).bg(current ? c.text_accent
                                                                         : c.text_placeholder));
      });
}

} // namespace selvor::components
