#include "components/menu_card.h"

#include "gui/window/window.h"

namespace selvor::components {

gui::Div menu_card(const ui::ShellColors &c) {
  return gui::div()
      .absolute()
      .flex_col()
      .w(180)
      .p(4)
      .gap(2)
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .shadow({{0, 10}, 30, 0, c.shadow})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

} // namespace selvor::components
