// The sync side panel's operations on the running sync: push, branches, disconnect, the
// workspace it syncs and the answers of the choice cards.
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/workspaces.h"
#include "domain/documents/settings_document.h"
#include "domain/git/git_tools.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/remote_branches.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "domain/text/blank.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/app_git_sync.h"

#include "domain/sync/sync_export.h"
#include "features/sync/pull_apply.h"
#include "features/sync/sync_create.h"
#include "features/sync/sync_entry_labels.h"
#include "features/sync/sync_panel_frame.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/platform/platform.h"
#include "platform/atomic_file.h"
#include "shell/focus.h"
#include "shell/workspace_switcher.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

namespace selvor::sync {
namespace {

// The preview's entries as the pending list draws them.
std::vector<PendingSyncChange> pending_rows(const SelvorApp &app,
                                            const std::vector<SyncEntry> &entries) {
  std::vector<PendingSyncChange> rows;
  rows.reserve(entries.size());
  for (const SyncEntry &e : entries) {
    PendingSyncChange row;
    for (const SettingDifference &d : e.details)
      row.fields.push_back({d.key, d.remote_preview, d.local_preview});
    row.kind_label = e.category;
    row.status = e.change == EntryChange::added ? 0 : e.change == EntryChange::changed ? 1 : 2;
    SyncEntryTitle title = sync_entry_title(app, e);
    row.display_name = std::move(title.title);
    row.method = std::move(title.detail);
    row.request_id = std::move(title.request_id);
    row.scope_label = sync_entry_group_label(app, e);
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

SyncPanelView AppGitSync::sync_panel_view(const SelvorApp &app) {
  SyncPanelView v;
  v.step = step_;
  v.step_payload = step_text_.value_or("");
  if (!v.step_payload.empty())
    v.step_payload_words = branch_in_words(app, v.step_payload, branch_workspace_names_);
  v.remote = remote_;
  v.sync_workspace_id = sync_workspace_id(app);
  v.sync_workspace_name = sync_workspace_name(app);
  v.has_env_key = v.sync_workspace_id && app.unlocked_env_keys.holds_now(*v.sync_workspace_id);
  for (const auto &w : app.workspaces)
    v.workspaces.push_back({w.id, w.name});
  v.branches = branches_;
  for (const auto &b : branches_) {
    const bool local = std::ranges::any_of(
        app.workspaces, [&](const auto &w) { return persistence::path_safe_name(w.id) == b; });
    if (b != "settings" && !local)
      v.remote_only_branches.push_back(b);
    v.branch_names[b] = branch_workspace_name(app, branch_workspace_names_, b);
  }
  if (v.sync_workspace_id) {
    const std::string own = persistence::path_safe_name(*v.sync_workspace_id);
    v.branch_names[own] = branch_workspace_name(app, branch_workspace_names_, own);
  }
  v.message = notice_;
  v.git_available = git::git_cli_available();
  v.gh_available = git::github_cli_available();
  v.state = panel_;
  if (pending_.entries) {
    // The rows' labels read the library and the saved data: built again when either moved.
    const auto key = std::tuple(pending_revision_, app.library_generation,
                                app.services.storage ? app.services.storage->data_revision() : 0);
    if (!pending_rows_ || pending_rows_key_ != key) {
      pending_rows_ = std::make_shared<const std::vector<PendingSyncChange>>(
          pending_rows(app, *pending_.entries));
      pending_rows_key_ = key;
    }
    v.pending_changes = pending_rows_;
  }
  v.preview_note = pending_.error;
  return v;
}

bool AppGitSync::remote_has_workspace_branch(const std::string &workspace_id) const {
  return remote_ &&
         std::ranges::find(branches_, persistence::path_safe_name(workspace_id)) != branches_.end();
}

bool AppGitSync::sync_panel_has_open_selector(const SelvorApp &app) {
  const auto &m = app.shell.menus;
  return m.sync_view_options_open || m.sync_push_menu_open || m.sync_workspace_menu_open;
}

void AppGitSync::close_sync_panel_selector(SelvorApp &app) {
  auto &m = app.shell.menus;
  m.sync_view_options_open = m.sync_push_menu_open = m.sync_workspace_menu_open = false;
}

void AppGitSync::create_sync_repo(SelvorApp &app) {
  if (step_ != 0)
    return;
  auto url = connect_form_url(app.shell.field_texts[FieldKind::SyncRemoteUrl]);
  if (!url) {
    notice_ = url.error().message;
    return;
  }
  SyncRemote remote{*url, remote_ ? remote_->scope : SyncScope{}};
  if (is_github_url(remote.url) && !git::github_cli_available()) {
    notice_ = "Creating a GitHub repo needs the gh CLI (install it and run `gh auth login`). "
              "Without it, create a private repo at " +
              std::string(github_new_repo_page) + " and use the Connect tab instead.";
    return;
  }
  pending_remote_ = remote;
  start_create(app, remote);
}

void AppGitSync::create_missing_sync_repo(SelvorApp &app) {
  if (step_ != sync_step::repo_missing)
    return;
  if (!pending_remote_) {
    set_step(0);
    return;
  }
  start_create(app, *pending_remote_);
}

void AppGitSync::start_create(SelvorApp &app, const SyncRemote &remote) {
  const auto chosen = sync_workspace_id(app);
  if (!chosen)
    return;
  const std::string &workspace = *chosen;
  const std::string branch = persistence::path_safe_name(workspace);
  const std::uint64_t generation = ++generation_;
  set_step(sync_step::connecting);
  notice_.reset();
  set_status(app, "Creating the sync repo");
  forget_sync_answers();
  CreateJob job{remote,
                std::nullopt,
                app.data_folder,
                branch,
                "work--" + branch,
                open_own_collections(app, workspace),
                branch_in_words(app, branch)};
  if (remote.scope.environments)
    job.key = stored_env_key(app, workspace);
  auto storage = app.services.storage;
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, storage, job = std::move(job), generation, queue] {
    storage->flush_storage_writer();
    auto result = std::make_shared<std::expected<std::string, Error>>(flatten(with_askpass(
        queue, [&](const git::GitBridge *bridge) { return create_sync_repo_job(job, bridge); })));
    return std::function<void(SelvorApp &)>(
        [this, result, remote = job.remote, generation](SelvorApp &a) {
          if (generation != generation_)
            return;
          if (!*result) {
            // The remote stays pending, so that the card can try again.
            set_step(sync_step::repo_missing);
            notice_ = result->error().message;
            set_status(a, "Creating the repo failed", true);
            return;
          }
          pending_remote_.reset();
          remote_ = remote;
          const bool saved = save_remote(a);
          (void)take_sync_field(a, FieldKind::SyncRemoteUrl);
          panel_.connect_form_open = false;
          set_step(0);
          notice_ = **result;
          if (saved)
            set_status(a, "Created the sync repo");
          go_on([&] { refresh_sync_branches(a); });
        });
  });
}

void AppGitSync::refresh_sync_branches(SelvorApp &app) {
  if (!remote_) {
    branches_.clear();
    branch_workspace_names_.clear();
    return;
  }
  // Beside any operation: the step and the generation stay. The listing runs unasked, so it
  // answers from the stored credentials only: a question nobody sees would hold its git, and
  // the program's close behind it, for ever.
  const SyncRemote remote = *remote_;
  auto queue = open_prompt_channel(generation_, false);
  run_job(
      app,
      [this, remote, root = app.data_folder, queue, fetched = operation_fetch()] {
        auto listed = std::make_shared<std::expected<RemoteBranches, Error>>(
            flatten(with_askpass(queue, [&](const git::GitBridge *bridge) {
              return list_remote_branches_job(remote, SyncPaths::of(root), bridge, fetched.get());
            })));
        return std::function<void(SelvorApp &)>([this, listed, url = remote.url](SelvorApp &a) {
          // A listing of a repository that is no longer connected tells nothing; a failed one
          // leaves no list.
          const bool name_workspaces = std::exchange(name_remote_workspaces_, false);
          if (!remote_ || remote_->url != url)
            return;
          branches_.clear();
          branch_workspace_names_.clear();
          if (*listed) {
            branches_ = std::move((*listed)->branches);
            branch_workspace_names_ = std::move((*listed)->workspace_names);
          }
          if (name_workspaces && notice_)
            name_remote_workspaces(a);
        });
      },
      false);
}

void AppGitSync::delete_sync_branch(SelvorApp &app, const std::string &branch) {
  if (panel_.pending_branch_delete != branch) {
    panel_.pending_branch_delete = branch;
    notice_ = "Press again to delete " + branch_in_words(app, branch, branch_workspace_names_) +
              " from the remote — other machines lose it too";
    return;
  }
  // The second press disarms before anything is checked.
  panel_.pending_branch_delete.reset();
  if (step_ != 0)
    return;
  if (!remote_) {
    // Said rather than only disarming: the first press's "Press again…" would stay standing.
    notice_ = "No repo connected yet";
    return;
  }
  const std::uint64_t generation = ++generation_;
  set_step(sync_step::transfer, branch);
  forget_sync_answers();
  const SyncRemote remote = *remote_;
  auto queue = open_prompt_channel(generation, true);
  run_job(app, [this, remote, branch, root = app.data_folder, generation, queue] {
    auto result = std::make_shared<std::expected<std::string, Error>>(
        flatten(with_askpass(queue, [&](const git::GitBridge *bridge) {
          return delete_remote_branch_job(remote, SyncPaths::of(root), branch, bridge);
        })));
    return std::function<void(SelvorApp &)>([this, result, branch, generation](SelvorApp &a) {
      if (generation != generation_)
        return;
      set_step(0);
      notice_ = *result ? **result : result->error().message;
      // The list is not fetched again, but the branch just deleted leaves it: a row kept until
      // the next refresh would offer to delete what is gone.
      if (*result)
        std::erase(branches_, branch);
      set_status(a, *result ? "Sync push complete" : "Sync push failed", !*result);
    });
  });
}

// The window stays on its workspace: only what the panel syncs changes.
void AppGitSync::choose_sync_workspace(SelvorApp &, const std::string &workspace_id) {
  chosen_sync_workspace_ = workspace_id;
}

void AppGitSync::name_remote_workspaces(const SelvorApp &app) {
  std::vector<std::string> names;
  for (const auto &b : branches_) {
    const bool local = std::ranges::any_of(
        app.workspaces, [&](const auto &w) { return persistence::path_safe_name(w.id) == b; });
    if (b == "settings" || local)
      continue;
    std::string name = branch_workspace_name(app, branch_workspace_names_, b);
    // Another machine's workspace may bear this one's name: said as such, with the name it
    // takes here, it no longer reads as the branch the notice says the repository lacks.
    if (std::ranges::any_of(app.workspaces, [&](const auto &w) { return w.name == name; }))
      name += " (another machine's workspace of that name, opened here as \"" +
              unique_workspace_name(app.workspaces, name) + "\")";
    names.push_back(std::move(name));
  }
  if (names.empty())
    return;
  std::string listed = names.front();
  for (std::size_t i = 1; i < names.size(); ++i)
    listed += ", " + names[i];
  // The Sync page offers each by a button, and the panel's Branches lists them.
  *notice_ += ". Open " + listed + " to take the workspace already synced there";
}

void AppGitSync::pull_remote_branch(SelvorApp &app, const std::string &branch) {
  if (step_ != 0)
    return;
  // A branch in hash form is the branch of the workspace whose id hashes to it: taking the
  // hash as a new workspace's id would sync that workspace twice.
  auto own = std::ranges::find_if(app.workspaces, [&](const WorkspaceEntry &w) {
    return w.id == branch || persistence::path_safe_name(w.id) == branch;
  });
  if (own == app.workspaces.end()) {
    // A branch only the repository has becomes a workspace of this machine under its id.
    auto recorded = branch_workspace_names_.find(branch);
    app.workspaces.push_back(
        {branch, unique_workspace_name(app.workspaces, recorded != branch_workspace_names_.end()
                                                           ? recorded->second
                                                           : branch)});
    (void)shell::switch_workspace_now(app, branch);
    if (app.active_workspace_id != branch) {
      // The switch said why it refused; the record it could not open goes again.
      app.workspaces.erase(std::ranges::find(app.workspaces, branch, &WorkspaceEntry::id));
      return;
    }
    chosen_sync_workspace_ = branch;
  } else {
    // The pull opens it.
    chosen_sync_workspace_ = own->id;
  }
  panel_.tab = SyncPanelTab::scope;
  app.shell.menus.sync_workspace_menu_open = false;
  pull_sync_workspace(app, false);
}

void pull_branch(SelvorApp &app, const std::string &branch) {
  if (branch == "settings")
    app.services.git_sync->pull_synced_settings(app, false);
  else
    app.services.sync_panel->pull_remote_branch(app, branch);
}

void delete_branch(SelvorApp &app, const std::string &branch) {
  app.services.sync_panel->delete_sync_branch(app, branch);
}

void open_connect_form(SelvorApp &app) {
  app.services.sync_panel->sync_panel_state(app).connect_form_open = true;
  shell::focus_field(app.shell, field(FieldKind::SyncRemoteUrl));
}

void toggle_change_category(SelvorApp &app, const std::string &name) {
  auto &list = app.services.sync_panel->sync_panel_state(app).collapsed_categories;
  if (auto it = std::ranges::find(list, name); it != list.end())
    list.erase(it);
  else
    list.push_back(name);
}

void press_remote_selector(SelvorApp &app, bool connected) {
  shell::dismiss_overlays(app.shell);
  if (connected)
    return;
  app.services.sync_panel->sync_panel_state(app).connect_form_open = true;
  shell::focus_field(app.shell, field(FieldKind::SyncRemoteUrl));
}

void toggle_workspace_menu(SelvorApp &app) {
  const bool was = app.shell.menus.sync_workspace_menu_open;
  shell::dismiss_overlays(app.shell);
  app.shell.menus.sync_workspace_menu_open = !was;
}

void toggle_push_menu(SelvorApp &app) {
  const bool was = app.shell.menus.sync_push_menu_open;
  shell::dismiss_overlays(app.shell);
  app.shell.menus.sync_push_menu_open = !was;
}

void choose_workspace(SelvorApp &app, const std::string &workspace_id) {
  app.shell.menus.sync_workspace_menu_open = false;
  app.services.sync_panel->choose_sync_workspace(app, workspace_id);
}

void close_menus(SelvorApp &app) { shell::dismiss_overlays(app.shell); }

void push_now(SelvorApp &app) {
  (void)app.services.git_sync->push_sync_workspace(app, SyncPushMode::manual);
}

void pull_now(SelvorApp &app) { app.services.git_sync->pull_sync_workspace(app, false); }

void pull_settings_now(SelvorApp &app) { app.services.git_sync->pull_synced_settings(app, false); }

void refresh_branches(SelvorApp &app) { app.services.sync_panel->refresh_sync_branches(app); }

void disconnect(SelvorApp &app) { app.services.git_sync->disconnect_sync_repo(app); }

void copy_repo_url(SelvorApp &app, const std::string &url) {
  if (app.shell.gui_app)
    app.shell.gui_app->platform().write_to_clipboard(url);
  set_status(app, "Copied repo URL");
}

void open_page(SelvorApp &app, gui::Context<SelvorApp> &cx, const std::string &url) {
  cx.app().platform().open_url(url);
  set_status(app, "Opened " + url);
}

void show_panel_tab(SelvorApp &app, SyncPanelTab tab) {
  shell::dismiss_overlays(app.shell);
  app.services.sync_panel->sync_panel_state(app).tab = tab;
}

void toggle_view_options_menu(SelvorApp &app) {
  const bool was = app.shell.menus.sync_view_options_open;
  shell::dismiss_overlays(app.shell);
  app.shell.menus.sync_view_options_open = !was;
}

// The form's own URL box is where the URL is asked for: a second prompt line in the main window
// would lay its backdrop over the form's Connect and Create buttons and hold the same text twice.
void prompt_for_url(SelvorApp &app) {
  shell::focus_field(app.shell, field(FieldKind::SyncRemoteUrl));
}

void set_connect_mode(SelvorApp &app, SyncConnectMode mode) {
  app.services.sync_panel->sync_panel_state(app).connect_mode = mode;
}

void close_connect_form(SelvorApp &app) {
  app.services.sync_panel->sync_panel_state(app).connect_form_open = false;
}

void submit_connect_form(SelvorApp &app, bool create) {
  if (trim_unicode(app.shell.field_texts[FieldKind::SyncRemoteUrl]).empty()) {
    prompt_for_url(app);
    return;
  }
  if (create)
    app.services.sync_panel->create_sync_repo(app);
  else
    app.services.git_sync->submit_sync_remote(app);
}

} // namespace selvor::sync

namespace selvor::ui::sync_panel {

GitSyncServices &sync(SelvorApp &a) { return *a.services.git_sync; }
SyncPanelServices &ops(SelvorApp &a) { return *a.services.sync_panel; }

} // namespace selvor::ui::sync_panel
