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

// The request editor of the active tab: its tab bar above the selected panel.
gui::AnyElement render_request_view(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
