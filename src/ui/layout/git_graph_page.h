#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "ui/shell/shell_colors.h"

namespace selvor::ui {

// The Git Graph page: its list, and the listeners that keep the list's resize drags going.
gui::AnyElement render_git_graph_page(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                      const ShellColors &c);

} // namespace selvor::ui
