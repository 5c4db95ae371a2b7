#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The project picker: the search field, the open and recent projects and a footer line.
gui::AnyElement render_project_picker(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
