/*
 * Builds two delete buttons that rest in the placeholder colour and turn to the error colour over
 * a 10 % tint of it. The first answers its own hover, the second a hovered group. Both set an
 * explicit accessible name, since a cross says nothing of what the button does.
 */
#include "components/delete_button.h"

#include "gui/element/media.h"
#include "gui/element/text.h"

#include <utility>

namespace selvor::components {

gui::Div delete_button(gui::ElementId id, const ShellColors &c) {
  const gui::Hsla error = c.error;
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::push_button, .name = "Delete"})
      .flex_none()
      .size(18)
      .rounded(4)
      .flex_row()
      .items_center()
      .justify_center()
      .text_size(13)
      .text_color(c.text_placeholder)
      .cursor_pointer()
      .hover([=](gui::Style &s) {
        // The fill is a translucent error colour, so what lies behind the button still shows
        // through.
        s.background = gui::Fill::solid(error.with_alpha(0.1f));
        s.text.color = error;
      })
      .child(gui::text("×"));
}

gui::Div row_delete_button(gui::ElementId id, const ShellColors &c) {
  const gui::Hsla red_fill = c.error.with_alpha(0.1f);
  const gui::Hsla red = c.error;
  return gui::div()
      .id(std::move(id))
      .accessible({.role = gui::AccessRole::push_button, .name = "Delete"})
      .group("kv-delete")
      .size(26)
      .rounded(999)
      .flex_row()
      .items_center()
      .justify_center()
      .flex_none()
      .cursor_pointer()
      .text_color(c.text_placeholder)
      .group_hover("kv-delete",
                   [=](gui::Style &s) {
                     s.background = gui::Fill::solid(red_fill);
                     // The icon is given no colour, so it takes this text colour along with the
                     // fill.
                     s.text.color = red;
                   })
      .child(gui::svg("icons/x.svg").size(13));
}

} // namespace selvor::components
