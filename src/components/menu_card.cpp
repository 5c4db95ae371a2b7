/*
 * Builds the parts of a pop-up menu: two kinds of card, a row and a separator. Cards stop the
 * presses that land on them, while a row stops its own left press, runs its action and asks for a
 * redraw.
 */
#include "components/menu_card.h"

#include "components/menu_item.h"
#include "gui/window/window.h"

namespace selvor::components {

gui::Div menu_card(const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::menu})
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

gui::Div menu_row(const std::string &id, const std::string &label,
                  const std::optional<std::string> &shortcut, const ShellColors &c,
                  std::function<void(gui::Window &)> on_press, bool cut_label) {
  // Starts from the shared pop-up look and changes just the cutting of the label.
  MenuItemLook look = popup_item_look(c);
  look.cut_label = cut_label;
  return menu_item(id, label, look, c, shortcut)
      .on_mouse_down(gui::MouseButton::left,
                     [on_press = std::move(on_press)](const gui::MouseDownEvent &, gui::Window &w) {
                       // The press is stopped before the action runs, so that the card and what
                       // lies behind it don't handle it as well.
                       w.stop_propagation();
                       if (on_press)
                         on_press(w);
                       // Redraws after the action, so a change it made is shown; this happens even
                       // when `on_press` is empty.
                       w.refresh();
                     });
}

gui::AnyElement menu_separator(const ShellColors &c) {
  // In a card with a gap of 2, the margin of 3 leaves 5 px between the line and its neighbours.
  return gui::div().h(1).mt(3).mb(3).bg(c.border_variant);
}

// Unlike menu_card, this one takes its place and width from the caller, clips its content and
// stops right presses too.
gui::Div placed_menu_card(const std::string &id, float width, gui::Point at, const ShellColors &c) {
  return gui::div()
      .id(id)
      .accessible({.role = gui::AccessRole::menu})
      .absolute()
      .left(at.x)
      .top(at.y)
      .w(width)
      .flex_col()
      .p(4)
      .gap(2)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .rounded(8)
      .overflow_hidden()
      .shadow({{0, 10}, 30, 0, c.shadow})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
      .on_mouse_down(gui::MouseButton::right,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

} // namespace selvor::components
