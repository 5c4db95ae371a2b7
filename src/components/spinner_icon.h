#pragma once

#include "components/palette.h"
#include "gui/element/element.h"
#include "gui/element/element_id.h"

namespace selvor::components {

// The 13 px loader in the accent colour; one turn every 800 ms while `animate` is set, keyed by
// `id` so that it turns on smoothly across frames.
gui::AnyElement spinner_icon(gui::ElementId id, bool animate, const ShellColors &c);

} // namespace selvor::components
