#include "features/request/panels/request_panes.h"

#include "features/request/panels/request_view.h"
#include "features/request/panels/response_view.h"
#include "gui/element/div.h"

namespace selvor::ui {

// The request view's tab bar and panel share the pane below the request bar, so the view
// pane above them stays empty.
gui::AnyElement render_request_view_pane(SelvorApp &, gui::Window &, gui::Context<SelvorApp> &,
                                         const ShellColors &) {
  return gui::div().id("request-view-pane").flex_none().w_full();
}

gui::AnyElement render_request_panels_pane(SelvorApp &app, gui::Window &window,
                                           gui::Context<SelvorApp> &cx, const ShellColors &c,
                                           float height) {
  return gui::div()
      .id("request-panels")
      .flex_col()
      .basis(height)
      .shrink(1)
      .min_h(6)
      .min_w(0)
      .w_full()
      .child(render_request_view(app, window, cx, c));
}

gui::AnyElement render_response_pane(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c,
                                     float height) {
  return render_response_view(app, window, cx, c, gui::layout::Length::px(height));
}

} // namespace selvor::ui
