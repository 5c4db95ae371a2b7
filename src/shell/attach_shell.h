#pragma once

#include "gui/core/app.h"

namespace selvor {

struct SelvorApp;

// Points the shell state at the root object holding it. The root object is moved while it is
// built, so this runs before each use of the state from outside a shell function.
void attach_shell(SelvorApp &app);
// The same, with the root object's entity and application for background work.
void attach_shell(SelvorApp &app, gui::Context<SelvorApp> &cx);

} // namespace selvor
