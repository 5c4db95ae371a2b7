#include "app/text_input/derived_inputs.h"

#include "app/selvor_app.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor {

void toggle_bulk_edit(SelvorApp &app, input::BulkTable table) {
  auto out = input::toggle_bulk_edit(app.derived_texts, table,
                                     shell::active_request_tab(app.shell).request,
                                     app.shell.focus.focused_field);
  if (out.drop_focus)
    shell::drop_focus(app.shell);
  if (out.focus_bulk_field)
    shell::focus_field(app.shell, field(FieldKind::BulkEdit));
  if (!out.status.empty())
    set_status(app, std::move(out.status));
}

// The path parameter rows are derived from the URL when its text changes (every edit path
// ends in `finish_field_edit`; readers and the curl paste derive them themselves; the other
// writers change only the query), not here on every frame.
void sync_derived_inputs(SelvorApp &app) {
  input::sync_derived_inputs(app.derived_texts, shell::active_request_tab(app.shell).request,
                             app.shell.focus.focused_field);
}

} // namespace selvor
