#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// Covers the window while a workspace switch reads the target workspace.
gui::AnyElement render_workspace_switch_progress(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
