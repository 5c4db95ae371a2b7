#include "shell/switchers.h"

#include "shell/focus.h"

namespace selvor::shell {

void open_workspace_switcher(ShellState &s) {
  dismiss_overlays(s);
  s.field_texts[FieldKind::WorkspaceSearch].clear();
  s.overlays.workspace_switcher_open = true;
  s.overlays.workspace_switcher_creating = false;
  s.workspace_switcher_selected = 0;
  s.workspace_list_scroll = gui::ScrollHandle();
  focus_field(s, field(FieldKind::WorkspaceSearch));
}

} // namespace selvor::shell
