#include "components/icon_button.h"

#include "gui/element/media.h"

#include <utility>

namespace selvor::components {

gui::Div icon_button(gui::ElementId id, const char *icon, gui::Hsla color, gui::Hsla hover,
                     IconButtonSize size, bool enabled) {
  auto b = gui::div()
               .id(std::move(id))
               .size(size.box)
               .flex_none()
               .flex_row()
               .items_center()
               .justify_center()
               .rounded(size.radius)
               .child(gui::svg(icon).size(size.icon).color(color));
  if (enabled)
    b.cursor_pointer().hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  else
    b.opacity(0.4f);
  return b;
}

} // namespace selvor::components
