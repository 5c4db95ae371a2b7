#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Script tab: the Assert, Pre, Post, Tests and Shared sub-tabs and the selected one's body.
gui::AnyElement render_script_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                    const ShellColors &c);

} // namespace selvor::ui
