#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The 32 px bar across the top: product button, workspace and project, tabs, add button and
// the window controls. The bar itself is the window's drag area.
gui::AnyElement render_title_bar(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
