/*
 * Builds the boxes that request_page stacks above the divider, one empty and one that starts at
 * the wanted height and gives way when room is short.
 */
#include "features/request/panels/request_panes.h"

#include "gui/element/div.h"

#include <utility>

namespace selvor::ui {

gui::AnyElement request_view_pane() {
  return gui::div().id("request-view-pane").flex_none().w_full();
}

gui::AnyElement request_panels_pane(gui::AnyElement request_view, float height) {
  return gui::div()
      .id("request-panels")
      .flex_col()
      .basis(height)
      .shrink(1)
      .min_h(6)
      .min_w(0)
      .w_full()
      .child(std::move(request_view));
}

} // namespace selvor::ui
