/*
 * Builds the pieces of a drop-down picker: the button that toggles it, the floating card and the
 * rows inside. The functions keep no state; whether the list is open comes in as an argument, and
 * the `gui::Div` they return is open to further styling by the caller. Rows start from
 * `picker_row_frame`, and `picker_tree_row` takes a finished row and adds the indentation of its
 * depth. The button's press changes the app only through `shell::ViewUpdate`.
 */
#include "features/sidebar/picker_parts.h"

#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/dropdown.h"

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
      .shadow({{0, 10}, 30, 0, c.shadow})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

gui::Div picker_row_frame(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .w_full()
      .h(32)
      .px(9)
      .gap(8)
      .rounded(5)
      .text_size(12.5f)
      .text_color(c.text);
}

gui::Div picker_row(const ShellColors &c) {
  // Copied to a local so that the hover callback holds the colour itself and not a reference to
  // `c`.
  gui::Hsla hover = c.element_hover;
  return picker_row_frame(c).cursor_pointer().hover(
      [=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
}

gui::Div picker_tree_row(gui::Div row, std::size_t depth, gui::Div content, const ShellColors &c) {
  // The guide lines are absolute children, so the row must be the box they are placed against.
  row.relative();
  // Levels count from 1: depth 2 draws lines at 14 and 35 px and indents the content by 42 px,
  // while depth 0 draws none and indents nothing.
  for (std::size_t b = 1; b <= depth; ++b)
    row.child(gui::div()
                  .absolute()
                  .top(0)
                  .bottom(0)
                  .left(static_cast<float>(b) * 21 - 7)
                  .w(1)
                  .bg(c.border));
  // The content sits in its own flex box with a minimum width of 0, so a long label can shrink and
  // be cut with an ellipsis instead of widening the row.
  return std::move(row).child(gui::div()
                                  .flex_row()
                                  .items_center()
                                  .grow()
                                  .shrink()
                                  .min_w(0)
                                  .pl(static_cast<float>(depth) * 21)
                                  .child(std::move(content)));
}

namespace {

gui::Div picker_button_pressed(const char *id, bool open, const std::string &label, gui::Hsla icon,
                               const ShellColors &c,
                               gui::Div::Listener<gui::MouseDownEvent> press) {
  gui::Hsla hover = c.element_hover, hover_border = c.border;
  auto button = gui::div()
                    .id(id)
                    .flex_row()
                    .items_center()
                    .w_full()
                    .h(32)
                    .px(9)
                    .gap(8)
                    .rounded(5)
                    .border(1)
                    .border_color(open ? c.border_focused : c.border_variant)
                    .bg(c.element_background)
                    .cursor_pointer()
                    .on_mouse_down(gui::MouseButton::left, std::move(press))
                    .child(gui::svg("icons/folder.svg").size(14).flex_none().color(icon))
                    .child(gui::div()
                               .grow()
                               .min_w(0)
                               .whitespace_nowrap()
                               .overflow_hidden()
                               .text_ellipsis()
                               .text_size(12.5f)
                               .text_color(c.text)
                               .child(gui::text(label)))
                    .child(chevron_down_icon(open, open ? c.text_accent : c.text_placeholder));
  // Only a closed button is lit on hover. An open one keeps its focused border, which the hover
  // style would otherwise replace.
  if (!open)
    button.hover([=](gui::Style &s) {
      s.background = gui::Fill::solid(hover);
      s.border_color = hover_border;
    });
  return button;
}

} // namespace

gui::Div picker_button(const char *id, bool open, const std::string &label, gui::Hsla icon,
                       const ShellColors &c, const shell::ViewUpdate &update,
                       void (*toggle)(SelvorApp &)) {
  return picker_button_pressed(id, open, label, icon, c,
                               [update, toggle](const gui::MouseDownEvent &, gui::Window &w) {
                                 // Stopped first, so that handlers further out do not act on the
                                 // same press that toggles the list.
                                 w.stop_propagation();
                                 update([&](SelvorApp &a, auto &) { toggle(a); });
                                 w.refresh();
                               });
}

} // namespace selvor::ui
