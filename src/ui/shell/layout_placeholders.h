#pragma once

#include "gui/element/element.h"
#include "ui/shell/root_frame.h"

#include <string>

namespace selvor::ui {

// Stand-ins for the layout, title-bar tabs and status bar pieces, with their outer ids and
// sizes, until those views exist.
gui::AnyElement render_tab_strip(RootFrame &frame, gui::Window &window);
gui::AnyElement render_main_layout(RootFrame &frame, gui::Window &window);
gui::AnyElement render_status_bar_left(RootFrame &frame, gui::Window &window,
                                       const std::string &status_message, bool is_error);

} // namespace selvor::ui
