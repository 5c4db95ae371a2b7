#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Shared sub-tab of the Script panel: the collection's and folders' scripts that run
// around this request, each with its switch for this request and its first lines.
gui::AnyElement render_shared_scripts_tab(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                          const ShellColors &c);

} // namespace selvor::ui
