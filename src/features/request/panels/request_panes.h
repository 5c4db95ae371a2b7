#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor::ui {

// The request and response panels' views as the split places them, each at its preferred
// height (a flex basis; both may shrink to 6 px).
gui::AnyElement render_request_view_pane(SelvorApp &app, gui::Window &window,
                                         gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_request_panels_pane(SelvorApp &app, gui::Window &window,
                                           gui::Context<SelvorApp> &cx, const ShellColors &c,
                                           float height);
gui::AnyElement render_response_pane(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c,
                                     float height);

} // namespace selvor::ui
