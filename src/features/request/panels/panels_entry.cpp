// The request panels' entry points that read the app: each gathers what its view shows and
// hands it to the view, which reads no app state itself.
#include "features/request/panels/panels_entry.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/shared_scripts_tab.h"
#include "features/request/rows/row_press.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <utility>

namespace selvor::ui {

EditorHost editor_host(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id) {
  return {shell::hosted_field_input(app, cx, id), app.shell.focus.focused_field == id};
}

input::FieldViewArgs editor_args(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId id,
                                 const std::string &text, const input::FieldTheme &theme) {
  return editor_args(id, editor_host(app, cx, id), text, theme, shell::view_update_of(cx));
}

CompletionPopupInputs completion_popup_inputs(const SelvorApp &app, FieldId field) {
  CompletionPopupInputs in;
  auto *text = dynamic_cast<AppTextInput *>(app.services.text_input.get());
  if (!text)
    return in;
  if (text->templates.state() && text->templates.state()->field == field)
    in.templates = text->template_rows(app);
  else if (text->scripts.state() && text->scripts.state()->field == field)
    in.scripts = text->script_rows(app);
  // The variable popup lasts while its field keeps the focus.
  else if (const auto &ask = app.panels.variable_suggestion;
           ask && ask->field == field && app.shell.focus.focused_field == field) {
    in.variable = ask->name;
    in.targets = panels::variable_suggestion_targets(app, ask->name, ask->unqualified);
  }
  return in;
}

std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        const gui::WeakEntity<SelvorApp> &weak,
                                                        FieldId field, const ShellColors &c) {
  return completions_popup(app.panels, completion_popup_inputs(app, field), c, row_update_of(weak));
}

std::function<std::optional<gui::AnyElement>()>
caret_completions(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                  const ShellColors &c) {
  return [&app, weak, field, c] { return render_completions_popup(app, weak, field, c); };
}

gui::Div with_completions(gui::Div box, const SelvorApp &app,
                          const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                          const ShellColors &c) {
  if (auto popup = render_completions_popup(app, weak, field, c))
    box.relative().child(std::move(*popup));
  return box;
}

gui::AnyElement render_shared_scripts_tab(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                          const ShellColors &c) {
  SharedScriptsInputs in;
  in.scopes = sidebar::shared_script_scopes(app);
  in.skips = shell::active_request_tab(app.shell).request.runtime.skip_inherited;
  return shared_scripts_tab(in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
