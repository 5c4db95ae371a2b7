#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "ui/shell/shell_colors.h"

#include <cstdint>

namespace gui {
class Window;
}

namespace selvor::ui {

// The environment encryption dialog over the window, for the key steps (7 to 13); an empty
// box at every other step.
gui::AnyElement render_env_encryption_dialog(SelvorApp &app, gui::Window &window,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c);

// The current key step drawn inline by the settings page's encryption sub-form `subform`
// (0 to 3); none when that sub-form does not show the step.
gui::AnyElement render_env_encryption_form(SelvorApp &app, std::uint8_t subform,
                                           gui::Window &window, gui::Context<SelvorApp> &cx,
                                           const ShellColors &c);

} // namespace selvor::ui
