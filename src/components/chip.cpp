/*
 * Draws a chip as a flex row holding the label and, if given, a count. The look decides the
 * resting fill and the hover fill, and a resting fill rules out the hover one. Either colour is
 * copied from the look, which need not outlive the call.
 */
#include "components/chip.h"

#include "gui/element/text.h"

#include <utility>

namespace selvor::components {

// Both fills are passed for a chosen chip; chip() then ignores the hover fill.
ChipLook choice_chip_look(bool chosen, const ShellColors &c) {
  return {.text = chosen ? c.text_accent : c.text_muted,
          .fill = chosen ? std::optional(c.background.towards(c.text_accent, 0.1f)) : std::nullopt,
          .hover_fill = c.element_hover};
}

gui::Div chip(gui::ElementId id, std::string label, const ChipLook &look,
              std::optional<std::string> count) {
  auto d = gui::div()
               .id(std::move(id))
               .accessible({.role = gui::AccessRole::push_button})
               .flex_row()
               .items_center()
               .gap(look.gap)
               .px(look.padding_x)
               .py(look.padding_y)
               .rounded(look.radius)
               .text_size(look.text_size)
               .text_color(look.text)
               .when_some(look.height, [](gui::Div &c, float h) { c.h(h); })
               .when_some(look.weight, [](gui::Div &c, gui::FontWeight w) { c.font_weight(w); })
               .when(look.border > 0,
                     [&](gui::Div &c) { c.border(look.border).border_color(look.border_color); })
               .when(look.fixed, [](gui::Div &c) { c.flex_none(); })
               .when(look.live, [](gui::Div &c) { c.cursor_pointer(); })
               .child(gui::text(std::move(label)));
  // The hover fill does not depend on `live`: a chip that is not live still shows it when the look
  // has one.
  if (look.fill)
    d.bg(*look.fill);
  else if (look.hover_fill)
    d.hover([fill = *look.hover_fill](gui::Style &s) { s.background = gui::Fill::solid(fill); });
  // An empty string still adds a box; only nullopt leaves it out. The space before the count is
  // look.gap, 0 by default.
  if (count)
    d.child(
        gui::div().font_family("JetBrains Mono").text_size(11).child(gui::text(std::move(*count))));
  return d;
}

} // namespace selvor::components
