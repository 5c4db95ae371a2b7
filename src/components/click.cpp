/*
 * Builds click handling from a press that is stopped at the element and a release that runs the
 * action. The other overloads all end in the first on_left_click, so the stopping rule is kept in
 * one place.
 */
#include "components/click.h"

namespace selvor::components {

void stop_press(const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); }

gui::Div::Listener<gui::MouseUpEvent> as_click(gui::Div::Listener<gui::MouseDownEvent> on_press) {
  return [on_press = std::move(on_press)](const gui::MouseUpEvent &e, gui::Window &w) {
    on_press(gui::MouseDownEvent{e.button, e.position, e.modifiers, e.click_count}, w);
  };
}

gui::Div &on_left_click(gui::Div &d,
                        std::function<void(const gui::MouseUpEvent &, gui::Window &)> fn) {
  d.on_mouse_down(gui::MouseButton::left, stop_press)
      .on_click([fn = std::move(fn)](const gui::MouseUpEvent &e, gui::Window &w) {
        // Stopped before `fn` runs, so it holds whatever `fn` does.
        w.stop_propagation();
        fn(e, w);
      });
  return d;
}

gui::Div &on_left_click(gui::Div &d, std::function<void(gui::Window &)> fn) {
  // The two-argument lambda picks the overload above.
  return on_left_click(d,
                       [fn = std::move(fn)](const gui::MouseUpEvent &, gui::Window &w) { fn(w); });
}

gui::Div &&on_left_click(gui::Div &&d,
                         std::function<void(const gui::MouseUpEvent &, gui::Window &)> fn) {
  // A named `d` is an lvalue, so this calls the lvalue overload, not itself.
  on_left_click(d, std::move(fn));
  return std::move(d);
}

gui::Div &&on_left_click(gui::Div &&d, std::function<void(gui::Window &)> fn) {
  on_left_click(d, std::move(fn));
  return std::move(d);
}

} // namespace selvor::components
