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

// The request editor above the response view, split by the layout's fraction.
gui::AnyElement render_panels_area(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                   const ShellColors &c);

} // namespace selvor::ui
