/*
 * Writes the root object's own address, and in the second form its weak entity and application,
 * into the shell state it holds.
 */
#include "shell/attach_shell.h"

#include "app/selvor_app.h"

namespace selvor {

void attach_shell(SelvorApp &app) { app.shell.app = &app; }

void attach_shell(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  app.shell.app = &app;
  app.shell.self = cx.weak_self();
  app.shell.gui_app = &cx.app();
}

} // namespace selvor
