#pragma once

#include "gui/geometry/geometry.h"

namespace gui {
class App;
class Window;
} // namespace gui

namespace selvor {

struct SelvorApp;

// The root element's pointer listeners; each answers whether the root view must be redrawn.
// Left release: ends the first drag in progress (a panel resize, which saves the layout; a
// field's mouse selection; the response selection).
bool root_left_release(SelvorApp &app);
// Left press that no element stopped: closes the overlays; on the response body text, starts
// a selection there.
// `clicks`: 2 for a double click, which selects a word of the response body.
bool root_left_press(SelvorApp &app, gui::Point point, gui::Window &window, int clicks = 1);
// Right press: opens the response menu on the body text, or in the panel below its header
// when there is a response.
bool root_right_press(SelvorApp &app, gui::Point point, gui::Window &window);

// The response menu's copy entry: the selection, else the error or body, to the clipboard.
void copy_response_entry(SelvorApp &app, gui::App &cx, bool response_is_error);

} // namespace selvor
