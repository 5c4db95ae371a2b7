#pragma once

#include "gui/core/app.h"
#include "shell/root_render.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The context menus of collection headers, folders and requests, with the delete
// confirmations of folders and requests.
void add_sidebar_menu_overlays(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
