#pragma once

#include "gui/core/app.h"
#include "shell/root_render.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The response menu of a right press on the response (copy, Copy Visible, Select All,
// Save As...), drawn at the press while it is open.
void add_response_menu_overlay(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
