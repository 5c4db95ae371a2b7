#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// "Changed on disk": keep the edits, take the disk version or write the edits over it.
gui::AnyElement render_disk_conflict(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
