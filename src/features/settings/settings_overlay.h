#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The settings window: search and section list on the left, the chosen section's page.
gui::AnyElement render_settings_overlay(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
