#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The workspace switcher: the search field, the matching workspaces and the create row.
gui::AnyElement render_workspace_switcher(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
