/*
 * Builds fixed squares that never shrink in a row and centre their content; a null icon leaves the
 * square empty but still taking its space.
 */
#include "components/icon_slot.h"

#include "gui/element/media.h"

#include <utility>

namespace selvor::components {

gui::Div icon_slot(const char *icon, const ShellColors &c) {
  return gui::div().size(12).flex_none().flex_row().items_center().justify_center().when(
      icon != nullptr, [&](gui::Div &d) { d.child(gui::svg(icon).size(12).color(c.text_accent)); });
}

gui::Div icon_slot(gui::AnyElement content, float box) {
  return gui::div().size(box).flex_none().flex_row().items_center().justify_center().child(
      std::move(content));
}

} // namespace selvor::components
