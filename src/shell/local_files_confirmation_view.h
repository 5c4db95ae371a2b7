#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The question a send waits on before it reads files of this computer: the files, where they
// go, Cancel and Send. Escape is the root key handler's Cancel.
gui::AnyElement render_local_files_confirmation(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
