/*
 * Wraps a given field element in a fixed-height frame that draws the fill, rounding and border,
 * with the border colour chosen by `focused`, while the field stretches to fill it; frames of the
 * same `kind` get the same element id.
 */
#include "features/sync/input_field_frame.h"

namespace selvor::ui {

gui::Div input_field_frame(gui::Div field, FieldKind kind, bool focused, const ShellColors &c,
                           float text_size) {
  return gui::div()
      .id(gui::ElementId("field-frame", std::uint64_t(kind)))
      .w_full()
      .h(28)
      .min_w(0)
      .flex_row()
      .items_center()
      .border(1)
      .rounded(6)
      .bg(c.background)
      .border_color(focused ? c.border_focused : c.border)
      .child(std::move(field)
                 .grow()
                 .shrink()
                 .basis(0)
                 .h_full()
                 .min_w(0)
                 .font_family("JetBrains Mono")
                 .text_size(text_size)
                 .border(0)
                 .bg(gui::transparent_black()));
}

} // namespace selvor::ui
