/*
 * Stores the root object's address in its own shell state.
 */
#include "app/shell/attach_shell.h"

#include "app/selvor_app.h"

namespace selvor {

void attach_shell(SelvorApp &app) { app.shell.app = &app; }

} // namespace selvor
