#pragma once

#include "gui/element/div.h"
#include "gui/geometry/color.h"

namespace selvor::components {

// The card a tooltip draws in: its insets, corners, border and text size, in the colours the
// caller's surface gives.
gui::Div tooltip_card(gui::Hsla background, gui::Hsla border);

} // namespace selvor::components
