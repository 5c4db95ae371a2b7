#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// `window-backdrop` around everything the window shows. With client decorations it draws the
// rounded outline, the border, the shadow and the band in which the pointer resizes.
gui::AnyElement render_window_backdrop(RootFrame &frame, gui::Window &window, gui::AnyElement root);

} // namespace selvor::ui
