#pragma once

#include "components/palette.h"
#include "gui/element/div.h"

namespace selvor::components {

// The 12 px icon box of the switcher rows: the asset in the accent colour, or empty, so that
// rows with and without an icon line up.
gui::Div icon_slot(const char *icon, const ShellColors &c);

} // namespace selvor::components
