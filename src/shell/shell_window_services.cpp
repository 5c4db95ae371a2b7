/*
 * Carries out the application core's requests to the window shell. Most methods pass straight on
 * to shell or layout functions, some attaching the shell state to the app first. Saving a request
 * is the exception: it chooses between a favorite and a collection, writes the library in memory,
 * then asks storage for the disk write and hands the outcome over to be tracked.
 */
#include "shell/shell_window_services.h"
#include "features/settings/settings.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/url/request_path_label.h"
#include "features/history/history.h"
#include "features/request/request.h"
#include "shell/app_menu_rows.h"
#include "shell/attach_shell.h"
#include "shell/loaded_workspace.h"
#include "shell/save_to_collection.h"
#include "shell/tab_edits.h"
#include "shell/workspace_switcher.h"

#include <algorithm>

namespace selvor {

void ShellWindowServices::save_request_to_collection(SelvorApp &app, const std::string &tab_id) {
  // The other tabs of the request hold what this one does before it is written.
  shell::share_request_edits(app);
  const auto &tabs = app.shell.tabs.request_tabs;
  auto tab = std::find_if(tabs.begin(), tabs.end(),
                          [&](const shell::RequestTab &t) { return t.id == tab_id; });
  if (tab == tabs.end())
    return;
  // Null also covers a collection without a linked folder or without items, so such tabs take the
  // favorite branch too. A non-null result proves that both of the tab's ids are set, which the
  // dereference further down needs.
  if (!shell::saved_request_for_tab(app.collections(), *tab)) {
    // A favorite is kept with the profile, not in a collection folder: its tab saves into it.
    auto &own = app.shell.tabs.request_tabs[static_cast<std::size_t>(tab - tabs.begin())];
    // When the tab is no favorite either, nothing is saved and no status is shown.
    if (storage::save_tab_into_favorite(app, own)) {
      set_status(app, "Saved favorite: " + request_path_label(own.request));
      app.services.storage->save_profile_tree(app);
    }
    return;
  }
  RequestState before;
  switch (shell::write_tab_into_saved_request(collections_mut_for(app, *tab->saved_request_id),
                                              *tab, &before)) {
  case shell::SaveOutcome::nothing_to_save:
    return;
  case shell::SaveOutcome::refused:
    set_status(app, "Could not save request", true);
    return;
  case shell::SaveOutcome::written: {
    // A failed write replaces this with the storage's own message.
    set_status(app, "Saved request to collection");
    // The tab is clean only once the writer says its file is written.
    const auto saved = app.services.storage->save_profile_tree_awaited(app);
    // `before` is what the library held until now: a refused save restores it at once, and a
    // queued one keeps it until the writer reports.
    shell::await_tab_save(app, *tab, std::move(before), saved);
    return;
  }
  }
}

void ShellWindowServices::toggle_settings(SelvorApp &app) {
  // The toggle is given only the shell state, so the state's link to the app has to be in place
  // beforehand.
  attach_shell(app);
  shell::toggle_settings(app.shell);
}

void ShellWindowServices::toggle_code_panel(SelvorApp &app) { layout::toggle_code_panel(app); }

void ShellWindowServices::copy_generated_code(SelvorApp &app, gui::App &cx) {
  layout::copy_code_panel_text(app, cx);
}

void ShellWindowServices::settings_navigate_back(SelvorApp &app) {
  shell::settings_navigate_back(app);
}

void ShellWindowServices::confirm_workspace_switcher(SelvorApp &app) {
  attach_shell(app);
  shell::confirm_workspace_switcher(app);
}

void ShellWindowServices::move_workspace_highlight(SelvorApp &app, int delta) {
  shell::move_workspace_selection(app, delta);
}

void ShellWindowServices::cancel_pending_delete(SelvorApp &app) {
  shell::cancel_pending_delete(app);
}

void ShellWindowServices::confirm_pending_delete(SelvorApp &app) {
  attach_shell(app);
  shell::confirm_pending_delete(app);
}

void ShellWindowServices::apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) {
  attach_shell(app);
  shell::apply_loaded_workspace(app, std::move(loaded));
}

bool ShellWindowServices::tab_is_modified(const SelvorApp &app, const std::string &tab_id) {
  return shell::tab_is_modified(app, tab_id);
}

} // namespace selvor
