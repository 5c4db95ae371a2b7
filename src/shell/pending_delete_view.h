#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The confirmation of a workspace or environment delete, over both switchers.
gui::AnyElement render_pending_delete(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
