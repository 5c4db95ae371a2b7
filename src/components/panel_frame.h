#pragma once

#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"

namespace selvor::components {

// The frame of a panel docked at the window's right edge: a positioned column of its width
// (never under `min_width`), its left border and fill; the caller adds the content.
gui::Div side_panel_frame(gui::ElementId id, float width, float min_width, gui::Hsla fill,
                          gui::Hsla border);

} // namespace selvor::components
