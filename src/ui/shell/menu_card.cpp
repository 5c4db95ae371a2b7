/*
 * Builds the parts of a popup menu: a card placed at a given point, rows that run an action, and
 * separator lines. The caller creates the card and adds rows and separators as children. A press
 * on a row is handled and stopped there; one that lands between rows stops at the card, so it does
 * not reach the handlers of elements around it.
 */
#include "ui/shell/menu_card.h"

#include "gui/element/text.h"

namespace selvor::ui {

// The label and the optional shortcut sit at opposite ends of the row. The row does not close the
// menu itself; that is up to the action.
gui::Div render_menu_row(const std::string &id, const std::string &label,
                         const std::optional<std::string> &shortcut, const ShellColors &c,
                         std::function<void(gui::Window &)> on_press, bool cut_label) {
  gui::Hsla hover = c.element_hover;
  auto row = gui::div()
                 .id(id)
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .h(28)
                 .px(8)
                 .gap(16)
                 .rounded(5)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                 .on_mouse_down(
                     gui::MouseButton::left,
                     [on_press = std::move(on_press)](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       // A row without an action still consumes the press and refreshes.
                       if (on_press)
                         on_press(w);
                       w.refresh();
                     });
  auto label_box = gui::div().text_size(12.5f).text_color(c.text).whitespace_nowrap();
  // A cut label may shrink below its text width and ends in an ellipsis; otherwise it keeps its
  // full width.
  if (cut_label)
    label_box.text_ellipsis().overflow_hidden().min_w(0);
  else
    label_box.flex_none();
  row.child(label_box.child(gui::text(label)));
  // An empty shortcut counts as none, so no empty box is added.
  if (shortcut && !shortcut->empty()) {
    auto hint = gui::div()
                    .font_family("JetBrains Mono")
                    .text_size(11.5f)
                    .text_color(c.text_placeholder)
                    .whitespace_nowrap()
                    .flex_none();
    row.child(hint.child(gui::text(*shortcut)));
  }
  return row;
}

// Inside a card the 2 px gap adds to the 3 px margins, which leaves 5 px on either side of the
// line.
gui::AnyElement render_menu_separator(const ShellColors &c) {
  return gui::div().h(1).mt(3).mb(3).bg(c.border_variant);
}

// Uses the point as it is, without keeping the card inside the window, so the caller must choose
// one that fits. Both mouse buttons are stopped, so a right press on the card goes no further
// either.
gui::Div render_menu_card(const std::string &id, float width, gui::Point at, const ShellColors &c) {
  return gui::div()
      .id(id)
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
      .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
      .on_mouse_down(gui::MouseButton::right,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

} // namespace selvor::ui
