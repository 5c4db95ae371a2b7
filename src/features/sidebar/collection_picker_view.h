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

// The request tab bar's collection button and, while open, its picker of collections and folders
// to file the active request into.
gui::AnyElement render_collection_button(SelvorApp &app, gui::Window &window,
                                         gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
