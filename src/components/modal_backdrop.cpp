/*
 * Builds the full-window dimming layer that a modal card sits in and wires a left press or click
 * on it to the owner's callback. The id and callback are moved into the layer, and `acts` picks
 * which one of the two listeners is attached.
 */
#include "components/modal_backdrop.h"

#include "gui/window/window.h"

#include <utility>

namespace selvor::components {

gui::Div modal_backdrop(gui::ElementId id, std::function<void(gui::Window &)> on_press_outside,
                        BackdropPress press, Acts acts) {
  // The modal as readers meet it: a dialog named by its title, its first text.
  auto layer = gui::div()
                   .id(std::move(id))
                   .accessible({.role = gui::AccessRole::dialog})
                   .absolute()
                   .top(0)
                   .left(0)
                   .size_full()
                   .bg(gui::hsla(0, 0, 0, 0.42f))
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .occlude();
  // `press` has no say in this branch; it matters only to the mouse-down listener below.
  if (acts == Acts::on_click)
    return on_left_click(std::move(layer),
                         [on_press_outside = std::move(on_press_outside)](gui::Window &w) {
                           // The callback may be empty; the window is redrawn either way.
                           if (on_press_outside)
                             on_press_outside(w);
                           w.refresh();
                         });
  return std::move(layer).on_mouse_down(gui::MouseButton::left,
                                        [on_press_outside = std::move(on_press_outside),
                                         press](const gui::MouseDownEvent &, gui::Window &w) {
                                          // Propagation is settled before the callback runs, so
                                          // the choice holds whatever the callback does to the
                                          // modal.
                                          if (press == BackdropPress::stops)
                                            w.stop_propagation();
                                          if (on_press_outside)
                                            on_press_outside(w);
                                          w.refresh();
                                        });
}

} // namespace selvor::components
