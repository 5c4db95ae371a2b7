/*
 * Turns a ButtonLook into a flex row with an optional icon and a label, and supplies the
 * ready-made looks. Optional fields that are empty set no style, so the surrounding element or the
 * caller can decide them. The string overload wraps its text and hands over to the one that takes
 * an element, which does all the drawing. Hover and pressed styles are attached after the
 * children, and only to a live button.
 */
#include "components/button.h"

#include "gui/element/media.h"
#include "gui/element/text.h"

#include <utility>

namespace selvor::components {

gui::Div button(gui::ElementId id, gui::AnyElement label, const ButtonLook &look, bool live) {
  auto b = gui::div()
               .id(std::move(id))
               .accessible({.role = gui::AccessRole::push_button, .disabled = !live})
               .flex_row()
               .items_center()
               .px(look.padding_x)
               .when(look.padding_y > 0, [&](gui::Div &d) { d.py(look.padding_y); })
               .gap(look.gap)
               .rounded(look.radius)
               .border(look.border)
               .border_color(look.border_color)
               .when_some(look.height, [](gui::Div &d, float h) { d.h(h); })
               .when(look.fixed, [](gui::Div &d) { d.flex_none(); })
               .when(look.centred, [](gui::Div &d) { d.justify_center(); })
               .when_some(look.fill, [](gui::Div &d, gui::Hsla f) { d.bg(f); })
               .when_some(look.text, [](gui::Div &d, gui::Hsla t) { d.text_color(t); })
               .when_some(look.text_size, [](gui::Div &d, float s) { d.text_size(s); })
               .when_some(look.weight, [](gui::Div &d, gui::FontWeight w) { d.font_weight(w); });
  // The icon is a child that never shrinks, so a crowded row squeezes the label first.
  if (look.icon != nullptr) {
    auto icon = gui::svg(look.icon).size(look.icon_size).flex_none();
    if (look.icon_color)
      icon.color(*look.icon_color);
    b.child(std::move(icon));
  }
  // Children are laid out in the order they are added, so the label has to come after the icon.
  b.child(std::move(label));
  // True when at least one hover colour is set; otherwise no hover style is installed at all.
  const bool hovers = look.hover_fill || look.hover_text || look.hover_border;
  if (live)
    b.cursor_pointer().when(hovers, [fill = look.hover_fill, text = look.hover_text,
                                     border = look.hover_border](gui::Div &d) {
      d.hover([=](gui::Style &s) {
        // An empty colour leaves that part of the style as it was. With framed_look, for instance,
        // the fill and border change and the text keeps its colour.
        if (fill)
          s.background = gui::Fill::solid(*fill);
        if (text)
          s.text.color = *text;
        if (border)
          s.border_color = *border;
      });
    });
  if (live && look.active_fill)
    b.active([fill = *look.active_fill](gui::Style &s) { s.background = gui::Fill::solid(fill); });
  return b;
}

// Wrapping the string in gui::text selects the element overload, so this does not call itself.
gui::Div button(gui::ElementId id, std::string label, const ButtonLook &look, bool live) {
  return button(std::move(id), gui::text(std::move(label)), look, live);
}

// Not fixed, so it may shrink in a crowded row. Radius 4, no border and no resting fill come from
// the defaults.
ButtonLook footer_look(gui::Hsla text, gui::Hsla hover) {
  return {.height = 22,
          .padding_x = 4,
          .gap = 4,
          .text = text,
          .text_size = 14,
          .fixed = false,
          .hover_fill = hover};
}

ButtonLook framed_look(const ShellColors &c) {
  return {.border = 1,
          .border_color = c.border_variant,
          .fill = c.element_background,
          .text = c.text,
          .hover_fill = c.element_hover,
          .hover_border = c.border};
}

ButtonLook small_framed_look(const ShellColors &c) {
  // Starting from the framed look carries over its colours, border of 1 and radius of 4; a change
  // there shows here too.
  ButtonLook look = framed_look(c);
  look.height = 22;
  look.padding_x = 4;
  look.text_size = 12;
  look.centred = true;
  return look;
}

// Unlike framed_look, hovering brightens the text and leaves the border alone, and the corners are
// 6 px.
ButtonLook outlined_look(const ShellColors &c) {
  return {.radius = 6,
          .border = 1,
          .border_color = c.border_variant,
          .fill = c.element_background,
          .text = c.text_muted,
          .hover_fill = c.element_hover,
          .hover_text = c.text};
}

} // namespace selvor::components
