#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <string>

namespace selvor::ui {

// The bar along the window's bottom edge: the left group (sidebar and git toggles, project
// and save state, status message with its copy button, import chip) and the right group.
gui::AnyElement render_status_bar_left(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

// The right group: body mark, update chip, the response, code, scripts, environment and sync
// toggles.
gui::AnyElement render_status_bar_right(SelvorApp &app, gui::Window &window,
                                        gui::Context<SelvorApp> &cx, const ShellColors &c);

// The import chip's text: "{n} issue(s)", else "{n} script(s)" translated.
std::string import_chip_text(std::size_t issues, std::size_t scripts);

} // namespace selvor::ui
