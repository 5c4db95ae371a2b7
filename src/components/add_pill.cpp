/*
 * Builds a dashed push button as one centred flex row, a plus icon followed by the label. The
 * colours for the pointer states are worked out first and copied into the callbacks, so these
 * don't depend on the palette reference later.
 */
#include "components/add_pill.h"

#include "gui/element/media.h"
#include "gui/element/text.h"

#include <utility>

namespace selvor::components {

gui::Div add_pill(gui::ElementId id, const char *label, const ShellColors &c) {
  const gui::Hsla accent = c.text_accent, accent_line = c.text_accent.with_alpha(0.32f);
  // Mixed from the background, a tenth of the way to the accent.
  const gui::Hsla held = c.background.towards(c.text_accent, 0.1f);
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::push_button})
      .flex_row()
      .items_center()
      .justify_center()
      .self_start()
      .h(34)
      .px(16)
      .gap(7)
      .mt(6)
      .rounded(999)
      .border(1)
      .border_dashed()
      .border_color(c.border)
      .cursor_pointer()
      .flex_none()
      .text_size(12.5f)
      .text_color(c.text_muted)
      // Its own hover: a box's group hover looks for a group around it, never the box itself.
      .hover([=](gui::Style &s) {
        // The plus has no colour of its own and follows this one.
        s.text.color = accent;
        s.border_color = accent_line;
      })
      .active([=](gui::Style &s) { s.background = gui::Fill::solid(held); })
      .child(gui::svg("icons/plus.svg").size(12))
      .child(gui::text(label));
}

} // namespace selvor::components
