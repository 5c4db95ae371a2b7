#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor::ui {

// Every open tab of the window in strip order, for the title bar's scrolling tab row.
gui::AnyElement render_tab_strip(const SelvorApp &app, gui::Window &window,
                                 gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
