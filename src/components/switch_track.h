#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <string>

namespace selvor::components {

// The 32 × 20 on/off switch: the knob at the left when `on` is 0, at the right when 1, and the
// track's colours blended in between. The colours hold a value outside 0..1 to it; the knob
// follows it, as an animation that overshoots moves it. The knob's id is the switch's with
// "-knob".
gui::Div switch_track(std::string id, float on, const ShellColors &c);

} // namespace selvor::components
