// The sync side panel's operations on the running sync: push, branches, disconnect, the
// workspace it syncs and the answers of the choice cards.
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/shell/workspace_switcher.h"
#include "app/sidebar/request_actions.h"
#include "app/sync/app_git_sync.h"
#include "app/sync/pull_apply.h"
#include "domain/documents/settings_document.h"
#include "domain/git/git_tools.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/remote_branches.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace selvor::sync {
namespace {

// Gives "Default" both when id is empty and when no workspace in the list carries it, so the
// caller gets a printable name in either case.
std::string workspace_name_of(const SelvorApp &app, const std::optional<std::string> &id) {
  for (const auto &w : app.workspaces)
    if (id && w.id == *id)
      return w.name;
  return "Default";
}

// The preview's entries as the pending list draws them: a request opens on a press while it is
// in the open collections and was not removed.
std::vector<PendingSyncChange> pending_rows(const SelvorApp &app,
                                            const std::vector<SyncEntry> &entries) {
  std::vector<PendingSyncChange> rows;
  rows.reserve(entries.size());
  for (const SyncEntry &e : entries) {
    PendingSyncChange row;
    for (const SettingDifference &d : e.details)
      row.fields.push_back({d.key, d.remote_preview, d.local_preview});
    row.kind_label = e.category;
    // The status is a plain number for the list: 0 added, 1 changed, 2 for what is left, a
    // removal.
    row.status = e.change == EntryChange::added ? 0 : e.change == EntryChange::changed ? 1 : 2;
    // The name falls back from the label to the id and then to the category, so an entry with
    // neither label nor id still shows text.
    row.display_name = e.label.value_or(e.id.value_or(e.category));
    if (const RequestItem *r =
            e.category_kind == SyncCategory::request && e.id && e.change != EntryChange::removed
                ? sidebar::find_sidebar_request(app, *e.id)
                : nullptr) {
      row.method = r->request.method;
      row.request_id = r->id;
    }
    row.scope_label = e.collection.value_or("");
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

// Builds a fresh view by value from the sync state held here and the app's workspaces. Workspace
// ids are compared with branches through path_safe_name, because a branch carries the path-safe
// form of an id and not the id itself.
SyncPanelView AppGitSync::sync_panel_view(const SelvorApp &app) {
  SyncPanelView v;
  v.step = step_;
  v.step_payload = step_text_.value_or("");
  v.remote = remote_;
  v.sync_workspace_id = app.active_workspace_id;
  v.sync_workspace_name = workspace_name_of(app, app.active_workspace_id);
  v.has_env_key =
      app.active_workspace_id && app.unlocked_env_keys.contains(*app.active_workspace_id);
  for (const auto &w : app.workspaces)
    v.workspaces.push_back({w.id, w.name});
  v.branches = branches_;
  // The order of the lookups decides the name: "settings" stands for itself, then a workspace on
  // this machine gives its current name, then the last listing gives the name it read from the
  // remote. Nothing found leaves the branch out of branch_names.
  auto named = [&](const std::string &b) -> std::optional<std::string> {
    if (b == "settings")
      return b;
    for (const auto &w : app.workspaces)
      if (persistence::path_safe_name(w.id) == b)
        return w.name;
    if (auto it = branch_workspace_names_.find(b); it != branch_workspace_names_.end())
      return it->second;
    return std::nullopt;
  };
  for (const auto &b : branches_) {
    // A branch counts as local when some workspace id maps to it. With workspaces a and b and
    // branches a, c and settings, remote_only_branches ends up holding just c.
    const bool local = std::ranges::any_of(
        app.workspaces, [&](const auto &w) { return persistence::path_safe_name(w.id) == b; });
    if (b != "settings" && !local)
      v.remote_only_branches.push_back(b);
    if (auto name = named(b))
      v.branch_names[b] = *name;
  }
  // The active workspace gets its name entry even when its branch is not in branches_, as happens
  // before a listing has arrived.
  if (app.active_workspace_id)
    if (auto name = named(persistence::path_safe_name(*app.active_workspace_id)))
      v.branch_names[persistence::path_safe_name(*app.active_workspace_id)] = *name;
  v.message = notice_;
  v.git_available = git::git_cli_available();
  v.gh_available = git::github_cli_available();
  v.state = panel_;
  if (pending_.entries)
    v.pending_changes = pending_rows(app, *pending_.entries);
  v.preview_note = pending_.error;
  return v;
}

bool AppGitSync::sync_panel_has_open_selector(const SelvorApp &app) {
  const auto &m = app.shell.menus;
  return m.sync_view_options_open || m.sync_push_menu_open || m.sync_workspace_menu_open;
}

void AppGitSync::close_sync_panel_selector(SelvorApp &app) {
  auto &m = app.shell.menus;
  m.sync_view_options_open = m.sync_push_menu_open = m.sync_workspace_menu_open = false;
}

void AppGitSync::create_sync_repo(SelvorApp &) {
  if (step_ != 0)
    return;
  notice_ = "Creating a repo from Selvor is not available yet; create it on the hosting site and "
            "use Connect";
}

void AppGitSync::create_missing_sync_repo(SelvorApp &app) {
  if (step_ != sync_step::repo_missing)
    return;
  // The step has to be back at 0 before the call, since create_sync_repo returns at once on any
  // other step.
  step_ = 0;
  create_sync_repo(app);
}

void AppGitSync::refresh_sync_branches(SelvorApp &app) {
  // With no remote connected, both the branches and the names learned from them are emptied, so
  // sync_panel_view cannot show those of an earlier remote.
  if (!remote_) {
    branches_.clear();
    branch_workspace_names_.clear();
    return;
  }
  // The job works on its own copy of the remote, so a change of remote_ meanwhile does not alter
  // what is being listed.
  const SyncRemote remote = *remote_;
  run_job(app, [this, remote, root = app.data_folder] {
    // std::function needs a callable that can be copied; the shared pointer lets copies of the
    // inner lambda refer to one result.
    auto listed = std::make_shared<std::expected<RemoteBranches, std::string>>(
        list_remote_branches_job(remote, SyncPaths::of(root)));
    return std::function<void(SelvorApp &)>([this, listed, url = remote.url](SelvorApp &) {
      // A listing of a repository that is no longer connected tells nothing.
      if (!remote_ || remote_->url != url)
        return;
      // A failed listing changes the notice alone; the branches and names of the last good one
      // stay.
      if (!*listed) {
        notice_ = listed->error();
        return;
      }
      branches_ = (*listed)->branches;
      branch_workspace_names_ = (*listed)->workspace_names;
    });
  });
}

// Deletes on the second press for the same branch. A press on a stores a and asks; a press on b
// then moves the question to b, so a needs two presses again.
void AppGitSync::delete_sync_branch(SelvorApp &app, const std::string &branch) {
  if (panel_.pending_branch_delete != branch) {
    panel_.pending_branch_delete = branch;
    notice_ = "Press again to delete " + branch + " from the remote — other machines lose it too";
    return;
  }
  // The confirmation is used up before the step and remote are checked, so a press made while
  // another operation runs has to be confirmed anew.
  panel_.pending_branch_delete.reset();
  if (step_ != 0 || !remote_)
    return;
  // The job keeps this number. If generation_ has moved on by the time the result arrives, the
  // result is dropped without touching the step, the notice or the branches.
  const std::uint64_t generation = ++generation_;
  set_step(sync_step::transfer, branch);
  set_status(app, "Deleting " + branch);
  const SyncRemote remote = *remote_;
  run_job(app, [this, remote, branch, root = app.data_folder, generation] {
    auto result = std::make_shared<std::expected<std::string, std::string>>(
        delete_remote_branch_job(remote, SyncPaths::of(root), branch));
    return std::function<void(SelvorApp &)>([this, result, branch, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      set_step(0);
      notice_ = *result ? **result : result->error();
      // The branch is taken out of the local list here, so the panel is right without another
      // listing. After an error it stays.
      if (*result)
        std::erase(branches_, branch);
      set_status(a, *result ? "Deleted " + branch : "Couldn't delete " + branch, !*result);
    });
  });
}

void AppGitSync::choose_sync_workspace(SelvorApp &app, const std::string &workspace_id) {
  // With no active workspace the optional is empty and equals no id, so the switch goes ahead.
  if (app.active_workspace_id == workspace_id)
    return;
  // The panel syncs the active workspace; choosing another one opens it.
  (void)shell::switch_workspace_now(app, workspace_id);
}

void AppGitSync::open_sync_branch(SelvorApp &app, const std::string &branch) {
  if (step_ != 0)
    return;
  panel_.tab = SyncPanelTab::scope;
  app.shell.menus.sync_workspace_menu_open = false;
  // The search runs from branch to workspace by comparing path-safe ids, since the branch text
  // alone does not give back the id.
  auto it = std::ranges::find_if(app.workspaces, [&](const WorkspaceEntry &w) {
    return persistence::path_safe_name(w.id) == branch;
  });
  if (it == app.workspaces.end()) {
    notice_ = "No workspace on this machine syncs to " + branch;
    return;
  }
  // The switch has to succeed before the pull starts; otherwise the pull would run while a
  // different workspace is active. When the right one is already open, the switch is skipped.
  if (app.active_workspace_id != it->id && !shell::switch_workspace_now(app, it->id))
    return;
  pull_sync_workspace(app, false);
}

} // namespace selvor::sync
