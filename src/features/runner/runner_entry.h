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

// The active runner tab's page, its inputs gathered from the app.
gui::AnyElement render_runner_view(const SelvorApp &app, const ShellColors &c, gui::Window &window,
                                   gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
