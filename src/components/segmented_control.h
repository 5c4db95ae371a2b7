#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

namespace selvor::components {

// The frame of a segmented choice: options 2 px apart in a bordered box. The caller adds the
// options.
gui::Div segmented_frame(const ui::ShellColors &c);

} // namespace selvor::components
