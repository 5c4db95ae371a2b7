#pragma once

#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"

namespace selvor::components {

// Where a mark of a tab strip stands this frame: its eased left edge and width inside the
// strip, and its opacity.
struct TabMark {
  float x = 0;
  float width = 0;
  float opacity = 0;
};

// The rounded fill behind the hovered tab, 4 px inside the strip's top and bottom. The strip
// is positioned (`relative`) and holds the marks before its tabs, so they draw under them.
gui::Div tab_hover_pill(gui::ElementId id, TabMark mark, gui::Hsla fill);

// The 2 px line under the current tab, its top corners round.
gui::Div tab_underline(gui::ElementId id, TabMark mark, gui::Hsla accent);

} // namespace selvor::components
