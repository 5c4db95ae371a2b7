#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The drop-down of the title bar's product button. Every row closes the menu.
gui::AnyElement render_app_menu(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
