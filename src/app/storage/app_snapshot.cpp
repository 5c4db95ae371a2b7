#include "app/storage/app_snapshot.h"

#include "app/selvor_app.h"
#include "features/feedback/feedback_form.h"
#include "features/runner/runner_tabs.h"
#include "shell/tabs.h"

namespace selvor::storage {

persistence::ProfileTreeSnapshot profile_tree_snapshot(const SelvorApp &app) {
  persistence::ProfileTreeSnapshot s;
  s.active_workspace_id = app.active_workspace_id;
  s.settings = app.settings;
  s.settings.git_sync_interval_minutes = app.git_sync_interval_minutes;
  // A selection outside the list keeps the theme name the settings hold rather than writing
  // the default over the user's choice: the running program's list always holds the built-ins,
  // so only an empty list gets here.
  if (app.themes.selected < app.themes.entries.size())
    s.settings.theme = app.themes.entries[app.themes.selected].name;

  const auto &l = app.layout;
  s.ui.sidebar_width = l.sidebar_width;
  s.ui.sidebar_collapsed = l.sidebar_collapsed;
  s.ui.code_panel_width = l.code_panel_width;
  s.ui.code_panel_open = l.code_panel_open;
  s.ui.env_panel_width = l.env_panel_width;
  s.ui.sync_panel_width = l.sync_panel_width;
  s.ui.response_split_fraction = l.response_split_fraction;
  s.ui.env_panel_open = l.env_panel_open;
  s.ui.response_hidden = l.response_hidden;
  s.feedback_draft = feedback::feedback_draft(app);

  SessionDocument &session = s.session;
  const auto &tabs = app.shell.tabs;
  if (!tabs.active_request_tab_id.empty())
    session.active_request_tab_id = tabs.active_request_tab_id;
  for (const shell::RequestTab &tab : tabs.request_tabs) {
    SessionTab saved;
    saved.id = tab.id;
    saved.request = tab.request;
    saved.response_id = tab.response_id;
    saved.collection_id = tab.collection_id;
    saved.saved_request_id = tab.saved_request_id ? tab.saved_request_id : tab.project_request_id;
    saved.request_panel = static_cast<RequestPanelTab>(shell::request_panel_of(app.shell, tab));
    session.tabs.push_back(std::move(saved));
  }
  session.active_environment_id = app.active_environment_id;
  // Choices not yet handed to collections still loading stay as they were read.
  session.collection_environment_ids = app.collection_environment_ids;
  session.project_collection_id = app.project_collection_id;
  session.sidebar_view = app.sidebar_view;
  session.expanded_collections.assign(app.expanded_collections.begin(),
                                      app.expanded_collections.end());
  session.request_panel = static_cast<RequestPanelTab>(app.shell.menus.request_panel);
  session.response_panel = app.response_panel;
  session.script_tab = static_cast<ScriptTab>(app.shell.menus.script_tab);
  session.vars_tab = static_cast<VarsTab>(app.shell.menus.vars_tab);
  session.env_panel_tab = app.env_panel_tab;
  // The environment panel's list is worked out when read: the session's env_editing_id, which
  // older versions wrote, stays unset.
  session.runner_tabs = runner::session_runner_tabs(app);
  session.active_runner_id = app.shell.tabs.active_runner_id;

  s.collections = persistence::SharedList<LibraryCollection>(app.library);
  s.collections_pending = app.collections_loading;
  s.environments = app.environments;
  s.globals = app.globals;
  s.history = app.history;
  s.favorites = app.favorites;
  return s;
}

std::vector<persistence::WorkspaceName> workspace_names(const SelvorApp &app) {
  std::vector<persistence::WorkspaceName> out;
  out.reserve(app.workspaces.size());
  for (const auto &w : app.workspaces)
    out.push_back({w.id, w.name});
  return out;
}

} // namespace selvor::storage
