#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor::ui {

// The progress overlays of a running import and of a collection folder being opened.
gui::AnyElement render_import_progress(RootFrame &frame, gui::Window &window);
gui::AnyElement render_open_collection_progress(RootFrame &frame, gui::Window &window);
// The sync-before-closing prompt and the progress of its push.
gui::AnyElement render_close_sync_prompt(RootFrame &frame, gui::Window &window);
gui::AnyElement render_close_sync_progress(RootFrame &frame, gui::Window &window);

} // namespace selvor::ui
