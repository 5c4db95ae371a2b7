#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Body tab of a request whose method may carry a body: the mode selector and the panel
// of the request's body mode.
gui::AnyElement render_body_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c);

} // namespace selvor::ui
