#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"

namespace gui {
class Window;
}

namespace selvor {

struct SelvorApp;

// The element tree of the main window, rebuilt every frame from the root object.
gui::AnyElement render_root_view(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx);

} // namespace selvor
