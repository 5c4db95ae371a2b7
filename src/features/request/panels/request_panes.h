#pragma once

#include "gui/element/element.h"

namespace selvor::ui {

// The panes of the request and response split.
// The pane above the request view: empty, as the view's tab bar and panel share the pane
// below it.
gui::AnyElement request_view_pane();
// The request view drawn by the caller at its preferred height (a flex basis; it may
// shrink to 6 px).
gui::AnyElement request_panels_pane(gui::AnyElement request_view, float height);

} // namespace selvor::ui
