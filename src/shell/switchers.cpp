#include "shell/switchers.h"

#include "app/selvor_app.h"
#include "features/themes/themes.h"
#include "shell/focus.h"

namespace selvor::shell {

void close_switchers(ShellState &s, bool theme) {
  auto &o = s.overlays;
  if (theme && o.theme_selector_open && s.app && s.app->services.themes)
    s.app->services.themes->cancel_theme_selection(*s.app);
  auto close = [&](bool &open, bool *creating, FieldKind search) {
    if (!open)
      return;
    open = false;
    if (creating)
      *creating = false;
    s.field_texts[search].clear();
    if (!s.focus.focused_field.is_none() && s.focus.focused_field.kind == search)
      drop_focus(s);
  };
  close(o.workspace_switcher_open, &o.workspace_switcher_creating, FieldKind::WorkspaceSearch);
  close(o.env_switcher_open, &o.env_switcher_creating, FieldKind::EnvironmentSearch);
  close(o.project_picker_open, nullptr, FieldKind::ProjectPickerSearch);
}

void open_workspace_switcher(ShellState &s) {
  close_switchers(s);
  dismiss_overlays(s);
  s.field_texts[FieldKind::WorkspaceSearch].clear();
  s.overlays.workspace_switcher_open = true;
  s.overlays.workspace_switcher_creating = false;
  s.workspace_switcher_selected = 0;
  s.workspace_list_scroll = gui::ScrollHandle();
  focus_field(s, field(FieldKind::WorkspaceSearch));
}

} // namespace selvor::shell
