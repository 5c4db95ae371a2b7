#pragma once

#include "components/palette.h"
#include "gui/element/div.h"

namespace selvor::components {

// The row of a search bar over a text: 8 px apart, a rule below, Inter at 11 px. The caller
// adds the field and its buttons.
gui::Div search_bar_frame(const char *id, const ShellColors &c);

} // namespace selvor::components
