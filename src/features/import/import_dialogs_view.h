#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The report of the last import, and the key prompt of encrypted Yaak workspaces.
gui::AnyElement render_import_report(RootFrame &f, gui::Window &window);
gui::AnyElement render_yaak_key_prompt(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
