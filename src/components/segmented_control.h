#pragma once

#include "components/palette.h"
#include "gui/element/div.h"

namespace selvor::components {

// The frame of a segmented choice: options 2 px apart in a bordered box. The caller adds the
// options.
gui::Div segmented_frame(const ShellColors &c);

} // namespace selvor::components
