#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

namespace selvor::components {

// The 12 px icon box of the switcher rows: the asset in the accent colour, or empty, so that
// rows with and without an icon line up.
gui::Div icon_slot(const char *icon, const ui::ShellColors &c);

} // namespace selvor::components
