/*
 * Closes and opens the picker overlays by editing the shell state. Each picker has an open flag, a
 * search text and possibly a creating flag, which are reset together. Opening the workspace
 * switcher first closes the rest, then sets its own state and moves the focus last.
 */
#include "shell/switchers.h"

#include "app/selvor_app.h"
#include "features/themes/themes.h"
#include "shell/focus.h"
#include "shell/workspace_switcher.h"

namespace selvor::shell {

void close_switchers(ShellState &s, bool theme) {
  auto &o = s.overlays;
  if (theme && o.theme_selector_open && s.app && s.app->services.themes)
    s.app->services.themes->cancel_theme_selection(*s.app);
  // A picker that is not open is left alone, search text included. `creating` is null for the
  // project picker, which has no create mode.
  auto close = [&](bool &open, bool *creating, FieldKind search) {
    if (!open)
      return;
    open = false;
    if (creating)
      *creating = false;
    s.field_texts[search].clear();
    // Focus is dropped only from the closing picker's own search field; a field focused elsewhere
    // keeps it.
    if (!s.focus.focused_field.is_none() && s.focus.focused_field.kind == search)
      drop_focus(s);
  };
  close(o.workspace_switcher_open, &o.workspace_switcher_creating, FieldKind::WorkspaceSearch);
  close(o.env_switcher_open, &o.env_switcher_creating, FieldKind::EnvironmentSearch);
  close(o.project_picker_open, nullptr, FieldKind::ProjectPickerSearch);
}

void open_workspace_switcher(ShellState &s) {
  // This comes before the flags are set, since it would clear the workspace switcher's own flag
  // too.
  close_switchers(s);
  dismiss_overlays(s);
  s.field_texts[FieldKind::WorkspaceSearch].clear();
  s.overlays.workspace_switcher_open = true;
  s.overlays.workspace_switcher_creating = false;
  s.workspace_switcher_selected = 0;
  s.workspace_list_scroll = gui::ScrollHandle();
  // The highlight starts on the workspace in use: Up and Down then reach its neighbours, not
  // the create row at the far end.
  if (s.app && s.app->active_workspace_id) {
    const auto entries = workspace_switch_entries(*s.app);
    // `workspace` is an index into the app's workspaces, checked against their number before use.
    // With the active workspace in the third entry the highlight is 2; without a match it stays 0.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (const auto w = entries[i].workspace;
          w && *w < s.app->workspaces.size() &&
          s.app->workspaces[*w].id == *s.app->active_workspace_id)
        s.workspace_switcher_selected = i;
    s.workspace_list_scroll.scroll_to_item(s.workspace_switcher_selected);
  }
  focus_field(s, field(FieldKind::WorkspaceSearch));
}

} // namespace selvor::shell
