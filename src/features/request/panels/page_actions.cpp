/*
 * Carries out the request page's presses, measurements and divider drags by handing each to the
 * shell, the layout or a service. The functions returning bool tell the caller whether a size
 * changed or a drag is running. A split drag begins in the press handler and then moves through
 * the follow function, which does nothing until a drag is set.
 */
#include "features/request/panels/page_actions.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "shell/focus.h"
#include "shell/panel_widths.h"

namespace selvor::panels {

void toggle_method_menu(SelvorApp &app) {
  shell::toggle_method_menu(app.shell);
  // The hovered option is shared with the other option menus.
  app.rows.hovered_option.reset();
}

void send_or_cancel_request(SelvorApp &app) {
  if (app.services.requests->is_active_tab_sending(app))
    app.services.requests->cancel_active_request(app);
  else
    app.services.requests->send_request(app);
}

bool record_response_split(SelvorApp &app, float height) {
  return layout::measure_response_split(app.layout, height);
}

void press_response_split(SelvorApp &app, bool double_press, float y) {
  if (double_press) {
    layout::reset_response_split(app.layout);
    // Only the reset is saved here; starting a drag saves nothing.
    app.services.storage->save_profile_tree(app);
  } else {
    layout::start_panel_drag(app.layout, layout::PanelDragKind::response_split, y);
  }
}

bool fit_body_row(SelvorApp &app, float width) {
  return layout::fit_panels_to_window(app.layout, width);
}

bool follow_panel_drag(SelvorApp &app, float x, float y) {
  if (!app.layout.panel_drag)
    return false;
  layout::drag_panel_divider(app.layout, x, y);
  return true;
}

} // namespace selvor::panels
