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

// The Body and Headers content of the response view: rows, search bar, copy button, and the
// no-response and failed states.
gui::AnyElement render_response_body(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c);

gui::AnyElement render_copy_body_button(SelvorApp &app, bool enabled, const ShellColors &c,
                                        gui::Window &window, gui::Context<SelvorApp> &cx);

// Copies the selection, else the error line, else the shown text, and shows the copied look
// for 2 s.
void copy_response_selection(SelvorApp &app, gui::App &cx, gui::Window &window,
                             const gui::WeakEntity<SelvorApp> &weak);

} // namespace selvor::ui
