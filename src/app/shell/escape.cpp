/*
 * Handles one press of Escape by testing the open things in a fixed order and returning after the
 * first one it closes. The order of the tests is the behaviour: moving a block changes what a
 * press closes.
 */
#include "app/shell/escape.h"

#include "app/shell/app_menu_rows.h"
#include "app/shell/focus.h"
#include "app/shell/request_edits.h"

namespace selvor::shell {

namespace {

// Resets the picker's search text, and drops the focus only if that search field holds it.
void close_picker(ShellState &s, bool &open, bool *creating, FieldKind search) {
  open = false;
  if (creating)
    *creating = false;
  s.field_texts[search].clear();
  if (s.focus.focused_field == field(search))
    drop_focus(s);
}

} // namespace

bool escape_one(ShellState &s) {
  OverlayState &o = s.overlays;
  // Returns true only if the flag was set, so the || chains below stop at the first open item and
  // leave later ones for the next press.
  auto clear = [](bool &flag) {
    if (!flag)
      return false;
    flag = false;
    return true;
  };
  if (clear(o.credential_prompt) || clear(o.remote_log_open) || clear(o.stash_modal_open) ||
      clear(o.commit_modal_open) || clear(o.git_confirmation) || clear(o.about_open))
    return true;
  if (o.settings_open) {
    // The flag is known to be set here, so the toggle takes its closing branch, which also clears
    // the searches.
    toggle_settings(s);
    return true;
  }
  if (o.pending_delete_collection) {
    o.pending_delete_collection.reset();
    return true;
  }
  if (o.pending_unlink_collection) {
    o.pending_unlink_collection.reset();
    return true;
  }
  if (clear(o.disk_conflict) || clear(o.feedback_open) || clear(o.open_collection_flow) ||
      clear(o.close_sync_prompt) || clear(o.close_sync_running) || clear(o.import_flow) ||
      clear(o.yaak_key_prompt_open) || clear(o.import_report_open) || clear(o.pending_delete))
    return true;
  if (o.theme_selector_open) {
    close_picker(s, o.theme_selector_open, nullptr, FieldKind::ThemeSelectorSearch);
    return true;
  }
  if (o.workspace_switcher_open) {
    close_picker(s, o.workspace_switcher_open, &o.workspace_switcher_creating,
                 FieldKind::WorkspaceSearch);
    return true;
  }
  if (o.env_switcher_open) {
    close_picker(s, o.env_switcher_open, &o.env_switcher_creating, FieldKind::EnvironmentSearch);
    return true;
  }
  if (o.project_picker_open) {
    close_picker(s, o.project_picker_open, nullptr, FieldKind::ProjectPickerSearch);
    s.project_picker_selected = 0;
    return true;
  }
  // Reached only with everything above closed: with a picker open during a send, the first press
  // closes the picker and the second cancels.
  if (is_active_tab_sending(s)) {
    if (s.seams.requests)
      s.seams.requests->cancel_tab_request(s.tabs.active_request_tab_id);
    return true;
  }
  if (dismiss_overlays(s))
    return true;
  if (s.focus.focused_field.is_none())
    return false;
  drop_focus(s);
  return true;
}

} // namespace selvor::shell
