#pragma once

#include "gui/element/div.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The Keymap section: the base keymap, the reset card, the search and every shortcut row.
gui::AnyElement render_keymap_page(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
