#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The theme selector: its search field, the matching themes (previewed as the highlight moves)
// and the footer's docs and gallery buttons.
gui::AnyElement render_theme_selector(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
