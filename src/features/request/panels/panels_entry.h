#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The request panels' views of the window's active request, drawn from what the app holds.

// The Shared sub-tab of the Script panel.
gui::AnyElement render_shared_scripts_tab(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                          const ShellColors &c);

} // namespace selvor::ui
