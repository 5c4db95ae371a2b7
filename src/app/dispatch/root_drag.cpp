#include "app/dispatch/root_drag.h"

#include "app/selvor_app.h"
#include "features/request/request_panels_services.h"
#include "shell/panel_widths.h"

namespace selvor {

// A panel edge, then the response body's selection. A text field's drag selection is not
// followed here: the field's input hears every move of the window while its button is held.
bool root_mouse_move(SelvorApp &app, gui::Point point, gui::Window &window) {
  if (app.layout.panel_drag) {
    layout::drag_panel_divider(app.layout, point.x, point.y);
    return true;
  }
  return app.services.panels->follow_response_drag(app, point, window);
}

} // namespace selvor
