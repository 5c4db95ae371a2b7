/*
 * Decides which layers lie above the window's body for a given shell state. A table holds one test
 * per layer, and shown_overlays runs the tests in table order and turns the positions that pass
 * into RootOverlay values. Most tests read a flag or an optional of the state, while several git
 * layers ask a view that is computed once per call and shared by the rows.
 */
#include "shell/root_overlays.h"

#include "app/selvor_app.h"
#include "features/git/git.h"
#include "features/settings/settings.h"

#include <string_view>

namespace selvor::ui {

namespace {

using S = const shell::ShellState &;
// The git modals' view, built once for all rows of a frame; none without an app.
using V = const GitModalsView *;

// A row's position is its identity, so a new layer goes at the same place in the enum and in the
// table, with root_overlay_count raised to match. A missing row would leave a null `shown` at the
// end of the array, which shown_overlays would call.
struct Row {
  std::string_view name;
  // A plain function pointer, so the tests cannot capture anything and get all they need from the
  // two arguments.
  bool (*shown)(S, V);
};

// One row per layer, in the order of RootOverlay.
const std::array<Row, root_overlay_count> rows = {{
    {"app-menu", [](S s, V) { return s.menus.app_menu_open; }},
    {"sidebar-context-menus",
     [](S s, V) {
       return s.menus.collection_context_menu.has_value() ||
              s.menus.folder_context_menu.has_value();
     }},
    {"request-row-menu", [](S s, V) { return s.menus.request_context_menu.has_value(); }},
    {"collections-list-menu", [](S s, V) { return s.overlays.collections_menu_open; }},
    {"response-menu", [](S s, V) { return s.overlays.response_menu_open; }},
    {"import-overlay", [](S s, V) { return s.overlays.import_flow.has_value(); }},
    {"open-collection-overlay", [](S s, V) { return s.overlays.open_collection_flow.has_value(); }},
    {"open-collection-select", [](S s, V) { return s.overlays.open_collection_choice; }},
    {"workspace-switch-overlay", [](S s, V) { return s.overlays.workspace_loading; }},
    {"close-sync-prompt", [](S s, V) { return s.overlays.close_sync_prompt; }},
    {"close-sync-overlay", [](S s, V) { return s.overlays.close_sync_running; }},
    {"collection-confirmations",
     [](S s, V) {
       return s.overlays.pending_delete_collection.has_value() ||
              s.overlays.pending_unlink_collection.has_value();
     }},
    {"about-modal", [](S s, V) { return s.overlays.about_open; }},
    {"disk-conflict-modal", [](S s, V) { return s.overlays.disk_conflict; }},
    {"settings-overlay", [](S s, V) { return s.overlays.settings_open; }},
    {"env-encryption-dialog",
     [](S s, V) { return s.app && shell::env_encryption_dialog_shown(*s.app); }},
    {"git-commit-modal", [](S s, V) { return s.overlays.commit_modal_open; }},
    {"git-picker-modal",
     [](S s, V v) {
       // Either source is enough: the shell's own flag, or a view whose picker is open in its
       // modal form.
       return s.overlays.git_picker_modal || (v && v->picker_open && v->picker_as_modal);
     }},
    {"git-stash-modal",
     [](S s, V v) {
       // With a view, the view alone decides and the flag is ignored; the flag counts only without
       // an app. Dereferencing s.app is valid here because a view is built only when there is an
       // app.
       return v ? shell::stash_modal_shown(*s.app, *v) : s.overlays.stash_modal_open;
     }},
    {"git-remote-log", [](S s, V) { return s.overlays.remote_log_open; }},
    {"credential-modal", [](S s, V v) { return v && shell::credential_modal_shown(*s.app, *v); }},
    {"git-confirm-modal",
     [](S s, V v) {
       return v ? shell::git_confirmation_shown(*s.app, *v) : s.overlays.git_confirmation;
     }},
    {"yaak-key-prompt", [](S s, V) { return s.overlays.yaak_key_prompt_open; }},
    {"import-report-list", [](S s, V) { return s.overlays.import_report_open; }},
    {"feedback-overlay", [](S s, V) { return s.overlays.feedback_open; }},
    {"theme-selector-overlay", [](S s, V) { return s.overlays.theme_selector_open; }},
    {"env-switcher-overlay", [](S s, V) { return s.overlays.env_switcher_open; }},
    {"workspace-switcher-overlay", [](S s, V) { return s.overlays.workspace_switcher_open; }},
    {"pending-delete-confirmation", [](S s, V) { return s.overlays.pending_delete.has_value(); }},
    {"project-picker-overlay", [](S s, V) { return s.overlays.project_picker_open; }},
    {"local-files-confirmation",
     [](S s, V) { return s.app && s.app->sends.local_files.ask.has_value(); }},
}};

} // namespace

std::vector<RootOverlay> shown_overlays(const shell::ShellState &s) {
  std::optional<GitModalsView> view;
  if (s.app)
    view = s.app->services.git->git_modals_view(*s.app);
  std::vector<RootOverlay> out;
  // The index becomes the enum value, so row 14, "settings-overlay", yields RootOverlay::settings.
  // Going upwards also gives the drawing order that callers rely on.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].shown(s, view ? &*view : nullptr))
      out.push_back(static_cast<RootOverlay>(i));
  return out;
}

} // namespace selvor::ui
