#pragma once

#include "gui/core/app.h"
#include "gui/element/media.h"
#include "gui/geometry/geometry.h"

#include <functional>

namespace selvor {
struct SelvorApp;
} // namespace selvor

namespace selvor::shell {

// What a narrow view is handed instead of the app: its listeners change the app through it.
// `update(fn)` runs `fn` on the live app inside an update and redraws; nothing once it is gone.
using AppChange = std::function<void(SelvorApp &, gui::Context<SelvorApp> &)>;
using ViewUpdate = std::function<void(const AppChange &)>;

ViewUpdate view_update_of(gui::Context<SelvorApp> &cx);

// A canvas that hands its painted bounds to `record` through `quiet`, a handle that does not
// redraw, on every frame; the window redraws only when `record` says they changed.
gui::Canvas bounds_probe(const ViewUpdate &quiet,
                         std::function<bool(SelvorApp &, gui::Bounds)> record);

} // namespace selvor::shell
