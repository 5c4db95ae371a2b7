/*
 * Switches the running application over to a workspace read from disk. The library goes in first,
 * because later steps look ids up in it. Request tabs come next, then runner tabs, then the menus
 * and pending questions are cleared, and last the sidebar view and the focus are chosen from what
 * is by then in place. The loaded tree is used up on the way: its parts are moved into the app.
 */
#include "shell/loaded_workspace.h"

#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "domain/records/library_tree.h"
#include "features/environments/environments.h"
#include "features/runner/runner.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/save_to_collection.h"
#include "shell/tabs.h"

#include <algorithm>
#include <charconv>

namespace selvor::shell {
namespace {

// Stands for the favorites among the expanded ids. It is no collection or folder, so `names_node`
// accepts it without searching the library.
constexpr std::string_view favorites_node = "__favorites__";

bool names_node(const std::vector<LibraryCollection> &library, const std::string &id) {
  if (id == favorites_node)
    return true;
  return std::any_of(library.begin(), library.end(), [&](const LibraryCollection &c) {
    return c.id == id || find_folder(c.items, id) != nullptr;
  });
}

// What the outgoing workspace's tabs leave behind: their sends, inputs and response views.
void release_outgoing_tabs(SelvorApp &app) {
  for (const RequestTab &tab : app.shell.tabs.request_tabs) {
    // The services and the text input may be absent, so each is tested before use.
    if (app.services.requests)
      app.services.requests->cancel_tab_request(app, tab.id);
    if (AppTextInput *ti = app_text_input(app))
      ti->hosted.drop_owner(tab.id);
  }
  // Undo and redo steps recorded in the outgoing workspace go as well, so none can be applied to
  // the one replacing it.
  if (AppTextInput *ti = app_text_input(app)) {
    ti->model_undo.clear();
    ti->model_redo.clear();
    ti->model_coalesce.reset();
  }
  app.shell.tabs.response_views.clear();
  app.shell.tabs.close_asked.reset();
  app.shell.tabs.autosave_pending_since.reset();
  app.shell.tabs.autosave_failed.reset();
}

void restore_tabs(SelvorApp &app, SessionDocument &session,
                  const std::vector<std::pair<std::string, ResponseRecord>> &responses) {
  TabState &t = app.shell.tabs;
  t.request_tabs.clear();
  std::uint64_t highest = 0;
  for (SessionTab &saved : session.tabs) {
    RequestTab tab = restored_request_tab(saved);
    // The response the tab showed, as a restart shows it again.
    if (tab.response_id)
      for (const auto &[id, response] : responses)
        if (id == *tab.response_id) {
          // Copied, not moved: the list is const, and two tabs may name the same response.
          tab.last_response = response;
          break;
        }
    // An id that yields no number is passed over. Restored tabs numbered 3 and 7 with the counter
    // at 5 make the next number 8; with the counter at 12 it stays 12.
    if (auto n = request_tab_number(tab.id))
      highest = std::max(highest, *n);
    t.request_tabs.push_back(std::move(tab));
  }
  // New tabs never take the number of a restored one.
  if (!t.request_tabs.empty())
    t.next_request_tab_number = std::max(t.next_request_tab_number, highest + 1);
  const auto &wanted = session.active_request_tab_id;
  // The saved active id counts only if its tab was restored. Otherwise the first tab is taken, or
  // a blank one is made, so the active id names a tab in the list and the list is not empty.
  const bool found = wanted && std::any_of(t.request_tabs.begin(), t.request_tabs.end(),
                                           [&](const RequestTab &r) { return r.id == *wanted; });
  if (found) {
    t.active_request_tab_id = *wanted;
  } else if (!t.request_tabs.empty()) {
    t.active_request_tab_id = t.request_tabs.front().id;
  } else {
    RequestTab blank;
    blank.id = "request-tab-" + std::to_string(t.next_request_tab_number++);
    // Read before the move below, which may leave `blank.id` empty.
    t.active_request_tab_id = blank.id;
    t.request_tabs.push_back(std::move(blank));
  }
}

// Clears what may still refer to the old workspace's nodes by id. Each pending question goes
// together with the time it was armed, so neither outlives the other.
void reset_view_state(SelvorApp &app) {
  ShellState &s = app.shell;
  s.tabs.selected_project_request_id.reset();
  s.tabs.revealed_secret_fields.clear();
  s.menus.collection_context_menu.reset();
  s.menus.folder_context_menu.reset();
  s.menus.request_context_menu.reset();
  s.menus.scripts_scope_menu_open = false;
  app.sidebar.rename.reset();
  app.sidebar.menu_confirms_delete = false;
  app.sidebar.selected_request.reset();
  s.overlays.pending_delete_collection.reset();
  s.overlays.pending_unlink_collection.reset();
  app.pending_collection_delete_armed_at.reset();
  app.pending_unlink_armed_at.reset();
  s.focus.collapsed_response_folds.clear();
  // Raised rather than zeroed, so the number differs from the one that went with the old folds.
  ++s.focus.response_fold_generation;
  app.layout.shared_scripts_panel_open = false;
  app.sidebar.scripts_scope.reset();
  app.sidebar.scripts_scope_is_folder = false;
  // The report of an import into the other workspace, with its list.
  s.overlays.import_report_open = false;
  s.import_report_filter = 0;
  if (app.services.onboarding)
    app.services.onboarding->clear_import_report(app);
  // A conflict with a file of the other workspace's folders has nothing left to answer.
  app.linked.disk_conflicts.clear();
  s.overlays.disk_conflict = false;
}

} // namespace

void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) {
  // A reference into `loaded`, which lives until this call ends; moving the other members out
  // leaves the session intact.
  SessionDocument &session = loaded.session;
  app.history = std::move(loaded.history);
  app.favorites = std::move(loaded.favorites);
  replace_library(app, std::move(loaded.collections));

  std::set<std::string> expanded;
  // Needs the new library already installed, since `names_node` searches it. Ids that name nothing
  // there are dropped instead of being carried along.
  for (const std::string &id : session.expanded_collections)
    if (names_node(app.collections(), id))
      expanded.insert(id);
  app.expanded_collections = std::move(expanded);

  app.project_collection_id = session.project_collection_id;
  app.environments = std::move(loaded.environments);
  app.globals = std::move(loaded.globals);
  app.project_requests = std::move(loaded.project_requests);
  app.active_environment_id = session.active_environment_id;
  app.collection_environment_ids = std::move(session.collection_environment_ids);

  app.shell.menus.vars_tab = static_cast<std::uint8_t>(session.vars_tab.value_or(VarsTab::pre));
  app.response_panel = session.response_panel.value_or(ResponsePanelTab::body);
  app.shell.menus.script_tab =
      static_cast<std::uint8_t>(session.script_tab.value_or(ScriptTab::assert_));
  app.env_panel_tab = session.env_panel_tab.value_or(EnvPanelTab::collection);

  // Must come before `restore_tabs`, which clears the list: the sends and hosted inputs are found
  // by the ids of the tabs in it.
  release_outgoing_tabs(app);
  restore_tabs(app, session, loaded.tab_responses);
  restore_request_panels(app.shell, session);
  take_saved_auth_marks(app);

  // The panel shows what the new workspace's active tab gives it.
  app.env_panel = {};

  // The other workspace's runner tabs go; their runs are cut off first.
  for (auto &tab : app.shell.tabs.runner_tabs)
    runner::cut_off_run(app, tab);
  runner::install_restored_runner_tabs(app, session.runner_tabs,
                                       session.restored_active_runner_id());
  // As at start-up: a runner tab of a collection or folder this workspace lacks goes.
  runner::prune_runner_tabs(app);
  // `main_page` ranks these pages ahead of the runner and request tabs, so a flag left set could
  // keep the restored tabs hidden.
  app.shell.tabs.extensions_page_shown = false;
  app.shell.tabs.project_diff_page_shown = false;
  app.shell.tabs.git_graph_page_shown = false;

  reset_view_state(app);

  // A saved view is kept, except the project view when there is no project collection. The
  // fallback is project, then collections, then history: with no saved view, no project and two
  // collections, the collections open.
  if (!session.sidebar_view ||
      (*session.sidebar_view == SidebarView::project && !app.project_collection_id))
    app.sidebar_view = app.project_collection_id    ? SidebarView::project
                       : !app.collections().empty() ? SidebarView::collections
                                                    : SidebarView::history;
  else
    app.sidebar_view = *session.sidebar_view;

  // Decided after the runner tabs are pruned. With a runner active, no request field should keep
  // the focus from before.
  if (!app.shell.tabs.active_runner_id)
    focus_active_tab(app.shell);
  else if (app.services.text_input)
    app.services.text_input->blur_focused_input(app);
  ensure_active_response_loaded(app.shell);
  if (app.services.storage)
    app.services.storage->sync_linked_watcher(app);
}

} // namespace selvor::shell
