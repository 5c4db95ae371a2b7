#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor::ui {

// The active runner tab's page: its run order, or the results of its current or last run.
gui::AnyElement render_runner_view(const SelvorApp &app, const ShellColors &c, gui::Window &window,
                                   gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
