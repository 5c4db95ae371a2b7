#pragma once

namespace selvor {

struct SelvorApp;

// Points the shell state at the root object holding it. The root object is moved while it is
// built, so this runs before each use of the state from outside a shell function.
void attach_shell(SelvorApp &app);

} // namespace selvor
