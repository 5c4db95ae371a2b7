// The request panels' entry points that read the app: each gathers what its view shows and
// hands it to the view, which reads no app state itself.
#include "features/request/panels/panels_entry.h"

#include "app/selvor_app.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/shared_scripts_tab.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

namespace selvor::ui {

EditorHost editor_host(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id) {
  return {shell::hosted_field_input(app, cx, id), app.shell.focus.focused_field == id};
}

input::FieldViewArgs editor_args(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id,
                                 const std::string &text, const input::FieldTheme &theme) {
  return editor_args(id, editor_host(app, cx, id), text, theme, shell::view_update_of(cx));
}

gui::AnyElement render_shared_scripts_tab(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                          const ShellColors &c) {
  SharedScriptsInputs in;
  in.scopes = sidebar::shared_script_scopes(app);
  in.skips = shell::active_request_tab(app.shell).request.runtime.skip_inherited;
  return shared_scripts_tab(in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
