/*
 * Draws a square button around one centred icon. The asset overload makes the icon and calls the
 * one with a hover colour, which packs it into IconButtonStates and calls the first, where the box
 * and its states are set up.
 */
#include "components/icon_button.h"

#include "gui/element/media.h"

#include <utility>

namespace selvor::components {

gui::Div icon_button(gui::ElementId id, gui::AnyElement icon, const IconButtonStates &states,
                     IconButtonSize size, bool enabled) {
  // Named by its tooltip's first line ("Close tab").
  auto b = gui::div()
               .id(std::move(id))
               .accessible({.role = gui::AccessRole::push_button, .disabled = !enabled})
               .size(size.box)
               .flex_none()
               .flex_row()
               .items_center()
               .justify_center()
               .rounded(size.radius)
               .child(std::move(icon));
  // Returning here keeps the hand, hover and pressed styles off a disabled button. The fade covers
  // the whole box, icon included.
  if (!enabled) {
    if (states.fades)
      b.opacity(0.4f);
    return b;
  }
  b.cursor_pointer();
  if (states.hover)
    b.hover([fill = *states.hover](gui::Style &s) { s.background = gui::Fill::solid(fill); });
  if (states.active)
    b.active([fill = *states.active](gui::Style &s) { s.background = gui::Fill::solid(fill); });
  return b;
}

// Leaves the other states at their defaults: no pressed fill, and a disabled button fades.
gui::Div icon_button(gui::ElementId id, gui::AnyElement icon, std::optional<gui::Hsla> hover,
                     IconButtonSize size, bool enabled) {
  return icon_button(std::move(id), std::move(icon), IconButtonStates{.hover = hover}, size,
                     enabled);
}

// The one overload that reads size.icon.
gui::Div icon_button(gui::ElementId id, const char *icon, gui::Hsla color,
                     std::optional<gui::Hsla> hover, IconButtonSize size, bool enabled) {
  return icon_button(std::move(id), gui::svg(icon).size(size.icon).color(color), hover, size,
                     enabled);
}

// `checked` is set in both states, so a mark that is off is still described as a toggle.
gui::Accessibility icon_toggle(std::string name, bool on) {
  return {.role = gui::AccessRole::push_button, .name = std::move(name), .checked = on};
}

} // namespace selvor::components
