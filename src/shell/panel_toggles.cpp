#include "shell/panel_toggles.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/git/git.h"
#include "features/sidebar/sidebar.h"
#include "shell/focus.h"

namespace selvor::layout {
namespace {

bool is_env_editor_field(FieldKind k) {
  return k == FieldKind::EnvName || k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue ||
         k == FieldKind::EnvCaptureName || k == FieldKind::EnvCaptureExpression;
}

bool is_sync_field(FieldKind k) {
  return k == FieldKind::SyncSecret || k == FieldKind::SyncEnvPassword ||
         k == FieldKind::SyncEnvPasswordConfirm || k == FieldKind::SyncEnvUnlock;
}

} // namespace

bool sidebar_shown_hidden(const SelvorApp &app) {
  // Docked on the right, the git panel leaves the sidebar where it is.
  const GitPanelView git = app.services.git->git_panel_view(app);
  return app.layout.sidebar_collapsed || (git.open && git.docked_left);
}

void press_sidebar_toggle(SelvorApp &app) {
  const GitPanelView git = app.services.git->git_panel_view(app);
  if (git.open && !app.layout.sidebar_collapsed && git.docked_left) {
    // Through the git service, which keeps the panel's open state in its preferences and saves
    // it, as the git button does: the next start shows the panel as it was left.
    app.services.git->set_git_panel_open(app, false);
    app.layout.panel_drag.reset();
    return;
  }
  app.layout.sidebar_collapsed = !app.layout.sidebar_collapsed;
  app.layout.panel_drag.reset();
  auto &a = app.shell.animations;
  a.sidebar_hover_row.clear();
  a.sidebar_list_hover = {};
  if (app.shell.focus.focused_field.kind == FieldKind::SidebarSearch)
    shell::focus_active_tab(app.shell);
  app.services.storage->save_profile_tree(app);
}

void toggle_response_hidden(SelvorApp &app) {
  app.layout.response_hidden = !app.layout.response_hidden;
  app.services.storage->save_profile_tree(app);
}

void toggle_sync_panel(SelvorApp &app) {
  LayoutState &l = app.layout;
  l.sync_panel_open = !l.sync_panel_open;
  auto &focus = app.shell.focus;
  if (l.sync_panel_open) {
    l.code_panel_open = false;
    l.code_panel_state.reset();
    l.env_panel_open = false;
    if (is_env_editor_field(focus.focused_field.kind))
      shell::drop_focus(app.shell);
    // With its scope menu and its editor's focus.
    sidebar::close_scripts_panel(app);
  }
  l.panel_drag.reset();
  if (!l.sync_panel_open && is_sync_field(focus.focused_field.kind))
    shell::focus_active_tab(app.shell);
  app.services.storage->save_profile_tree(app);
}

void toggle_shared_scripts_panel(SelvorApp &app) { sidebar::toggle_scripts_panel(app); }

bool git_toggle_active(const SelvorApp &app) {
  const GitPanelView git = app.services.git->git_panel_view(app);
  return git.open && (!app.layout.sidebar_collapsed || !git.docked_left);
}

void press_git_toggle(SelvorApp &app) {
  const GitPanelView git = app.services.git->git_panel_view(app);
  if (!git.docked_left) {
    app.services.git->set_git_panel_open(app, !git.open);
  } else if (!git.open || app.layout.sidebar_collapsed) {
    app.layout.sidebar_collapsed_before_git = app.layout.sidebar_collapsed;
    app.layout.sidebar_collapsed = false;
    app.services.git->set_git_panel_open(app, true);
  } else {
    // Collapsing here as well would take the collections away with the panel; the column goes
    // back to what it showed before the panel took its place.
    app.services.git->set_git_panel_open(app, false);
    app.layout.sidebar_collapsed = app.layout.sidebar_collapsed_before_git;
  }
  app.layout.panel_drag.reset();
  app.services.storage->save_profile_tree(app);
}

} // namespace selvor::layout
