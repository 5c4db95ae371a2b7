/*
 * Opens the workspace switcher and toggles the project picker, resetting search text and selection
 * each time so nothing of an earlier search remains.
 */
#include "app/shell/switchers.h"

#include "app/shell/focus.h"

namespace selvor::shell {

void open_workspace_switcher(ShellState &s) {
  dismiss_overlays(s);
  s.field_texts[FieldKind::WorkspaceSearch].clear();
  s.overlays.workspace_switcher_open = true;
  s.overlays.workspace_switcher_creating = false;
  s.workspace_switcher_selected = 0;
  focus_field(s, field(FieldKind::WorkspaceSearch));
}

void toggle_project_picker(ShellState &s) {
  if (s.overlays.project_picker_open) {
    s.overlays.project_picker_open = false;
    s.field_texts[FieldKind::ProjectPickerSearch].clear();
    s.project_picker_selected = 0;
    // Focus is dropped only if the picker's search still holds it; focus that has moved elsewhere
    // stays.
    if (s.focus.focused_field == field(FieldKind::ProjectPickerSearch))
      drop_focus(s);
    return;
  }
  s.field_texts[FieldKind::ProjectPickerSearch].clear();
  s.project_picker_selected = 0;
  focus_field(s, field(FieldKind::ProjectPickerSearch));
  s.overlays.project_picker_open = true;
}

} // namespace selvor::shell
