#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

namespace selvor::components {

// The row of a search bar over a text: 8 px apart, a rule below, Inter at 11 px. The caller
// adds the field and its buttons.
gui::Div search_bar_frame(const char *id, const ui::ShellColors &c);

} // namespace selvor::components
