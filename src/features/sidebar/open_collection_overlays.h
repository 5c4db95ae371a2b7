#pragma once

#include "gui/core/app.h"
#include "shell/root_render.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The progress overlay of a running folder open and the choice among found collections.
void add_open_collection_overlays(OverlayBuilders &overlays, SelvorApp &app,
                                  gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
