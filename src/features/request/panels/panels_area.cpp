/*
 * Stacks the request view above the response view in one column that fills the space left to it.
 * Both halves are built by their own render functions; only the split between them is decided
 * here.
 */
#include "features/request/panels/panels_area.h"

#include "app/selvor_app.h"
#include "features/request/panels/request_view.h"
#include "features/request/panels/response_view.h"
#include "gui/element/div.h"

namespace selvor::ui {

gui::AnyElement render_panels_area(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                   const ShellColors &c) {
  auto area = gui::div()
                  .id("main-layout")
                  .flex_col()
                  .grow()
                  .min_h(0)
                  .bg(c.background)
                  .child(render_request_view(app, window, cx, c));
  // Hiding the response drops its divider line too. Otherwise a fraction of 0.4 gives it 40
  // percent of the height.
  if (!app.layout.response_hidden)
    area.child(gui::div().h(1).flex_none().bg(c.border_variant))
        .child(render_response_view(
            app, window, cx, c,
            gui::layout::Length::percent(app.layout.response_split_fraction * 100)));
  return area;
}

} // namespace selvor::ui
