#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The left column: section tabs, the search field and the list of the chosen section.
gui::AnyElement render_sidebar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
