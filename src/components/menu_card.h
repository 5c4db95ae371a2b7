#pragma once

#include "gui/element/div.h"
#include "ui/shell/shell_colors.h"

namespace selvor::components {

// A floating 180 px menu card with the theme's shadow. The caller positions it and adds the
// entries; a press on the card between entries stops there and closes nothing.
gui::Div menu_card(const ui::ShellColors &c);

} // namespace selvor::components
