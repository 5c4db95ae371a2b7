#include "components/modal_backdrop.h"

#include "gui/window/window.h"

#include <utility>

namespace selvor::components {

gui::Div modal_backdrop(gui::ElementId id, std::function<void(gui::Window &)> on_press_outside,
                        BackdropPress press) {
  return gui::div()
      .id(std::move(id))
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .bg(gui::hsla(0, 0, 0, 0.42f))
      .flex_row()
      .items_center()
      .justify_center()
      .occlude()
      .on_mouse_down(gui::MouseButton::left, [on_press_outside = std::move(on_press_outside),
                                              press](const gui::MouseDownEvent &, gui::Window &w) {
        if (press == BackdropPress::stops)
          w.stop_propagation();
        if (on_press_outside)
          on_press_outside(w);
        w.refresh();
      });
}

} // namespace selvor::components
