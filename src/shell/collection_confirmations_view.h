#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The delete or unlink confirmation card of a pending request. Enter twice, Ctrl+Enter and
// Escape are the root key handler's.
gui::AnyElement render_collection_confirmation(RootFrame &frame, gui::Window &window, bool unlink);

} // namespace selvor::ui
