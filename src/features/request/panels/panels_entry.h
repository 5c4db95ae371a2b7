#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The request panels' views of the window's active request, drawn from what the app holds.

} // namespace selvor::ui
