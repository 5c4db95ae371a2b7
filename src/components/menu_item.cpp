/*
 * Draws a menu row with the label at the left and an optional shortcut at the right. The look
 * settles sizes, fills and whether a long label is cut, and a resting fill also marks the row as
 * selected for a screen reader.
 */
#include "components/menu_item.h"

#include "gui/element/text.h"

#include <utility>

namespace selvor::components {

// All else stays at the defaults, so with no fill the row is not reported as selected.
MenuItemLook popup_item_look(const ShellColors &c) { return {.text = c.text}; }

gui::Div menu_item(gui::ElementId id, std::string label, const MenuItemLook &look,
                   const ShellColors &c, const std::optional<std::string> &shortcut) {
  // Copied out of the palette, so the hover callback holds a value and no reference.
  const gui::Hsla hover = c.element_hover;
  // Named by its label alone: the shortcut beside it is not part of the name. The chosen row
  // is the filled one.
  auto row = gui::div()
                 .id(std::move(id))
                 .accessible({.role = gui::AccessRole::menu_item,
                              .name = label,
                              .selected = look.fill.has_value()})
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .h(look.height)
                 .px(look.padding_x)
                 .gap(16)
                 .rounded(5)
                 .cursor_pointer()
                 .when(look.hover_fill,
                       [=](gui::Div &d) {
                         d.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
                       })
                 .when_some(look.fill, [](gui::Div &d, gui::Hsla f) { d.bg(f); });
  auto label_box =
      gui::div()
          .text_size(look.text_size)
          .text_color(look.text)
          .whitespace_nowrap()
          .when(look.code_font, [](gui::Div &d) { d.font_family("JetBrains Mono"); })
          .when_some(look.weight, [](gui::Div &d, gui::FontWeight w) { d.font_weight(w); });
  // A flex child normally won't shrink below its content. The minimum width of 0 lets the label
  // give way and end in an ellipsis; otherwise it keeps its full width.
  if (look.cut_label)
    label_box.text_ellipsis().overflow_hidden().min_w(0);
  else
    label_box.flex_none();
  // Moved only now, because the accessible name above needed its own copy first.
  row.child(label_box.child(gui::text(std::move(label))));
  // An absent and an empty shortcut are treated alike: no second child, and the label stays at the
  // left. A shortcut never shrinks, so a long label is cut before it.
  if (shortcut && !shortcut->empty())
    row.child(gui::div()
                  .font_family("JetBrains Mono")
                  .text_size(11.5f)
                  .text_color(c.text_placeholder)
                  .whitespace_nowrap()
                  .flex_none()
                  .child(gui::text(*shortcut)));
  return row;
}

} // namespace selvor::components
