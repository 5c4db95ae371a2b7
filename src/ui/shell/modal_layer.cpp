#include "ui/shell/modal_layer.h"

namespace selvor::ui {

gui::AnyElement render_modal_layer(const std::string &id, gui::AnyElement card,
                                   std::function<void(gui::Window &)> on_press_outside) {
  return gui::div()
      .id(id)
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .bg(gui::hsla(0, 0, 0, 0.42f))
      .flex_row()
      .items_center()
      .justify_center()
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [on_press_outside = std::move(on_press_outside)](const gui::MouseDownEvent &,
                                                                      gui::Window &w) {
                       w.stop_propagation();
                       if (on_press_outside)
                         on_press_outside(w);
                       w.refresh();
                     })
      .child(std::move(card));
}

gui::Div render_modal_card(const ShellColors &c) {
  return gui::div()
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .rounded(12)
      .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

} // namespace selvor::ui
