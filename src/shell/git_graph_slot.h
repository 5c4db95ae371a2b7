#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor::ui {

// The Git Graph page, and the listeners that keep its resize drags going.
gui::AnyElement render_git_graph_page(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                      const ShellColors &c, float window_height);

} // namespace selvor::ui
