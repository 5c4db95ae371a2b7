#include "ui/layout/request_panes.h"

#include "gui/element/div.h"

namespace selvor::ui {

// The request and response panels draw into these panes once they exist; until then the
// panes keep their ids and sizes.
gui::AnyElement render_request_view_pane(SelvorApp &, gui::Window &, gui::Context<SelvorApp> &,
                                         const ShellColors &) {
  return gui::div().id("request-view").flex_none().w_full();
}

gui::AnyElement render_request_panels_pane(SelvorApp &, gui::Window &, gui::Context<SelvorApp> &,
                                           const ShellColors &, float height) {
  return gui::div()
      .id("request-panels")
      .flex_col()
      .basis(height)
      .shrink(1)
      .min_h(6)
      .min_w(0)
      .w_full();
}

gui::AnyElement render_response_pane(SelvorApp &, gui::Window &, gui::Context<SelvorApp> &,
                                     const ShellColors &, float height) {
  return gui::div()
      .id("response-view")
      .flex_col()
      .basis(height)
      .shrink(1)
      .min_h(6)
      .min_w(0)
      .w_full();
}

} // namespace selvor::ui
