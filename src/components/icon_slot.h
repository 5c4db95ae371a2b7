#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element.h"

namespace selvor::components {

// The 12 px icon box of the switcher rows: the asset in the accent colour, or empty, so that
// rows with and without an icon line up.
gui::Div icon_slot(const char *icon, const ShellColors &c);

// A `box` px square that centres what it holds (a spinner in place of a button), so that the
// row keeps its layout while the button is away.
gui::Div icon_slot(gui::AnyElement content, float box);

} // namespace selvor::components
