#pragma once

#include "gui/element/div.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The Appearance section's theme block: a preview of the theme in use, its name and
// appearance, and the buttons that open the selector and the theme gallery.
gui::AnyElement render_theme_section(RootFrame &f, bool rows_follow);

} // namespace selvor::ui
