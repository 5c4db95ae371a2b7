#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The shared scripts side panel's content below its frame: the Collection and Folder tabs, the
// scope picker, the kind tabs and the script editor with its warnings.
gui::AnyElement render_scripts_panel_content(SelvorApp &app, gui::Window &window,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
