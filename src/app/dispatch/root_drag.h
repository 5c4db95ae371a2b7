#pragma once

#include "gui/geometry/geometry.h"

namespace gui {
class Window;
}

namespace selvor {

struct SelvorApp;

// The window's pointer move while a button is held: the first drag in progress follows the
// pointer, a panel divider before the response selection. True when the view must redraw.
bool root_mouse_move(SelvorApp &app, gui::Point point, gui::Window &window);

} // namespace selvor
