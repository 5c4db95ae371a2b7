#pragma once

#include "shell/tab_metrics.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// The request bar's method menu opens or closes.
void toggle_method_menu(SelvorApp &app);
// Sends the active tab's request, or cancels its send in flight: decided at press time.
void send_or_cancel_request(SelvorApp &app);
// The request/response split was measured `height` tall; true when that changed.
bool record_response_split(SelvorApp &app, float height);
// A press on the split's divider: a double press resets the split, kept in the profile; a
// single one starts its drag at `y`.
void press_response_split(SelvorApp &app, bool double_press, float y);
// The body row was painted `width` wide: the panels fit it; true when a width changed.
bool fit_body_row(SelvorApp &app, float width);
// A panel divider drag in progress follows the pointer; false when none is in progress.
bool follow_panel_drag(SelvorApp &app, float x, float y);

} // namespace selvor::panels
