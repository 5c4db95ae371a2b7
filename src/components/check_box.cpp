/*
 * Draws a check box whose border, fill and tick all follow one number, so a caller can animate it
 * by passing values between 0 and 1. A second helper makes the spoken name for a row's box.
 */
#include "components/check_box.h"

#include "gui/element/media.h"

#include <algorithm>
#include <utility>

namespace selvor::components {

gui::Hsla field_fill(const ShellColors &c) { return c.background.towards(c.text, 0.08f); }

gui::Div check_box(gui::ElementId id, float on, const ShellColors &c, bool icon_always, float tick,
                   bool tick_on_fill) {
  const gui::Hsla tick_color = tick_on_fill ? field_fill(c) : c.background;
  // Themes carry no check box colours of their own: the hover border is the accent tint.
  const gui::Hsla accent_hover = c.text_accent.with_alpha(0.32f);
  // Clamped so an overshooting value can't push the blends past either end. At 0.25 the colours
  // are a quarter of the way to the accent, the tick has opacity 0.25 and the box still reports
  // unchecked.
  const float p = std::clamp(on, 0.f, 1.f);
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::check_box, .checked = on >= 0.5f})
      .size(16)
      .rounded(5)
      .border(1.5f)
      .border_color(c.border.towards(c.text_accent, p))
      .bg(field_fill(c).towards(c.text_accent, p))
      .flex_row()
      .items_center()
      .justify_center()
      .flex_none()
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.border_color = accent_hover; })
      .when(p > 0 || icon_always, [&](gui::Div &d) {
        d.child(gui::svg("icons/check.svg").size(tick).color(tick_color).opacity(p));
      });
}

std::string row_box_name(std::string_view key, std::size_t index) {
  // An empty key counts as blank too. Other keys come back whole, with their outer spaces.
  if (key.find_first_not_of(" \t") == std::string_view::npos)
    return "Row " + std::to_string(index + 1);
  return std::string(key);
}

} // namespace selvor::components
