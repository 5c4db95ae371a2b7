#pragma once

#include "gui/core/entity.h"

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Gives the send road the root object's handle and the application it runs in, and raises
// every cancel flag when the application quits so that no transfer outlives it.
void attach_send_road(gui::App &cx, const gui::Entity<SelvorApp> &entity);

} // namespace selvor::send
