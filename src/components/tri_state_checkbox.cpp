/*
 * Draws a checkbox from a state number and reports the same state to accessibility. The outer
 * square names a hover group and the inner box listens to it, so the pointer counts over the
 * margin too.
 */
#include "components/tri_state_checkbox.h"

#include "gui/element/media.h"

namespace selvor::components {

gui::Div tri_state_checkbox(std::uint8_t state, bool disabled, const TriStateColors &c) {
  auto box =
      gui::div().size(16).flex_none().flex_row().items_center().justify_center().rounded(2).border(
          1);
  // Just the enabled branch registers the hover style, which keeps a disabled border still.
  if (disabled)
    box.border_color(c.border_variant)
        .bg(c.element_background.with_alpha(c.element_background.a * 0.6f));
  else
    box.border_color(c.border)
        .bg(c.background)
        .group_hover("tri-state-checkbox", [b = c.border.with_alpha(c.border.a * 0.7f)](
                                               gui::Style &s) { s.border_color = b; });
  // State 0 adds no mark; 1 gives the dash, and 2 or more the tick.
  if (state != 0)
    box.child(gui::svg(state == 1 ? "icons/stock/dash.svg" : "icons/stock/check.svg")
                  .size(14)
                  .flex_none()
                  .color(disabled ? c.mark_disabled : c.mark));
  // A dash reports both checked and mixed.
  return gui::div()
      .accessible({.role = gui::AccessRole::check_box,
                   .checked = state != 0,
                   .mixed = state == 1,
                   .disabled = disabled})
      .group("tri-state-checkbox")
      .size(20)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .child(std::move(box));
}

} // namespace selvor::components
