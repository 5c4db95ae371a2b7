/*
 * Builds the two shared pieces of the drop-down pickers, the floating card and its option rows.
 * Both come back as open divs, so the caller adds position, content and press handlers.
 */
#include "ui/sidebar/picker_parts.h"

#include "gui/window/window.h"

namespace selvor::ui {

gui::Div picker_card(std::string id, const ShellColors &c) {
  return gui::div()
      .id(std::move(id))
      .absolute()
      .flex_col()
      .p(6)
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

gui::Div picker_row(const ShellColors &c) {
  // The hover closure runs later and takes this one colour by value, so it does not depend on `c`.
  gui::Hsla hover = c.element_hover;
  return gui::div()
      .flex_row()
      .items_center()
      .w_full()
      .h(32)
      .px(9)
      .gap(8)
      .rounded(5)
      .text_size(12.5f)
      .text_color(c.text)
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
}

} // namespace selvor::ui
