#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstdint>

namespace gui {
class Window;
}

namespace selvor::ui {

// The environment encryption dialog over the window, for the key steps (7 to 13); an empty
// box at every other step.
gui::AnyElement render_env_encryption_dialog(SelvorApp &app, gui::Window &window,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c);

// The settings page's Environment Encryption sub-page at `subform`: 0 the key's card, 1 set up
// or unlock, 2 change password, 3 reset, each form drawing the key step that runs.
gui::AnyElement render_env_encryption_form(SelvorApp &app, std::uint8_t subform,
                                           gui::Window &window, gui::Context<SelvorApp> &cx,
                                           const ShellColors &c);

} // namespace selvor::ui
