#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstdint>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The window body between the title bar and the status bar: the left panel, the main area
// and the right-hand panels. `idle_stage` limits what is built (3: the left panel only).
gui::AnyElement render_body_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                const ShellColors &c, std::uint8_t idle_stage = 255);

} // namespace selvor::ui
