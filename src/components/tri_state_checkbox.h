#pragma once

#include "gui/element/div.h"
#include "gui/geometry/color.h"

#include <cstdint>

namespace selvor::components {

// The colours of the three-state box, by the theme keys its callers take them from.
struct TriStateColors {
  gui::Hsla border;             // border
  gui::Hsla border_variant;     // border.variant
  gui::Hsla background;         // editor.background
  gui::Hsla element_background; // element.background
  gui::Hsla mark;               // text.accent
  gui::Hsla mark_disabled;      // text.disabled
};

// A 16 px box in a 20 px square: empty (0), a dash for some (1) or a tick for all (anything else).
// The border fades under the pointer anywhere over the square; a disabled box is dimmed and does
// not. It has no press of its own.
gui::Div tri_state_checkbox(std::uint8_t state, bool disabled, const TriStateColors &c);

} // namespace selvor::components
