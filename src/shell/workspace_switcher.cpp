/*
 * Builds the workspace switcher's rows from the search text, moves and confirms the selection, and
 * creates, switches and deletes workspaces. Confirming a workspace row closes the switcher and
 * calls switch_workspace, which saves the outgoing workspace, reads the next one on the background
 * executor and hands the result to finish_workspace_switch. switch_workspace_now runs the same
 * sequence within one call, which delete_workspace needs before it can drop the active entry. Both
 * paths share workspace_switching and workspace_switch_token. A delete request waits in
 * overlays.pending_delete until it is confirmed or cancelled.
 */
#include "shell/workspace_switcher.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/workspaces.h"
#include "domain/text/ascii.h"
#include "domain/uuid/uuid.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/sync.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/focus.h"

#include <algorithm>
#include <utility>

namespace selvor::shell {
namespace {

constexpr std::string_view still_loading = "A workspace is still loading — try again in a moment";
constexpr std::string_view collections_loading =
    "Collections are still loading — try again in a moment";
constexpr std::string_view cannot_read =
    "Could not switch workspace: this build cannot read the data folder yet";

// A field that was never written and one holding only blanks both give an empty string, so callers
// need a single test for "no query".
std::string trimmed_query(const SelvorApp &app) {
  auto it = app.shell.field_texts.find(FieldKind::WorkspaceSearch);
  return it == app.shell.field_texts.end() ? std::string() : std::string(trim_ascii(it->second));
}

// The parameters are taken by value because the coroutine outlives the call in switch_workspace;
// references to that function's locals would dangle once it resumes. The app is held weakly, so a
// pending load does not keep it alive.
gui::Task<void> install_switch(gui::WeakEntity<SelvorApp> weak, std::string id, std::uint64_t token,
                               gui::Task<std::optional<LoadedWorkspace>> load) {
  auto loaded = co_await load;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    // A failed load clears the loading state only while its token is still the current one. If
    // this load carries token 5 and the counter already reads 6, the flags belong to the later
    // switch and stay as they are.
    if (!loaded) {
      // Nothing was read: the current workspace stays, edits and all.
      if (app.workspace_switch_token == token && app.workspace_switching) {
        app.workspace_switching = false;
        app.pending_workspace_id.reset();
        app.shell.overlays.workspace_loading = false;
        set_status(app, std::string(cannot_read), true);
      }
    } else if (finish_workspace_switch(app, id, token, std::move(*loaded))) {
      // The overlay comes down only when finish_workspace_switch returns true; on false it is left
      // as it was.
      app.shell.overlays.workspace_loading = false;
    }
    cx.notify();
  });
}

} // namespace

// The list is computed afresh on each call, so a selected index means the same row to the view, to
// move_workspace_selection and to confirm_workspace_switcher only while the query and the
// workspaces stay unchanged. When the create row is present it is the last entry, which the view
// relies on.
std::vector<WorkspaceSwitchEntry> workspace_switch_entries(const SelvorApp &app) {
  std::vector<WorkspaceSwitchEntry> out;
  if (app.shell.overlays.workspace_switcher_creating)
    return out;
  const std::string query = trimmed_query(app);
  for (std::size_t i : filter_workspaces_by_name(app.workspaces, query))
    out.push_back({i});
  // The create row appears for an empty query, or for a name no workspace has, ignoring ASCII
  // case. With a workspace "Dev", the query "dev" gives no create row, while "dev2" does.
  bool taken = false;
  for (const auto &w : app.workspaces)
    taken = taken || iequals_ascii(w.name, query);
  if (query.empty() || !taken)
    out.push_back({std::nullopt});
  return out;
}

void move_workspace_selection(SelvorApp &app, int delta) {
  // The list is empty while a new workspace is being named; returning then also keeps the
  // remainder below from dividing by zero.
  const long long n = static_cast<long long>(workspace_switch_entries(app).size());
  if (n == 0)
    return;
  // Signed arithmetic, because delta can be negative and the remainder keeps the dividend's sign.
  // With 4 rows, row 0 and delta -1: -1 % 4 is -1, then (-1 + 4) % 4 is 3, so the selection wraps
  // to the last row.
  long long i = static_cast<long long>(app.shell.workspace_switcher_selected) + delta;
  app.shell.workspace_switcher_selected = static_cast<std::size_t>(((i % n) + n) % n);
  app.shell.workspace_list_scroll.scroll_to_item(app.shell.workspace_switcher_selected);
}

void close_workspace_switcher(SelvorApp &app) {
  auto &s = app.shell;
  s.overlays.workspace_switcher_open = false;
  s.overlays.workspace_switcher_creating = false;
  s.field_texts[FieldKind::WorkspaceSearch].clear();
  // Focus is dropped only if the search field holds it, so a field focused elsewhere keeps it.
  if (s.focus.focused_field == field(FieldKind::WorkspaceSearch))
    drop_focus(s);
}

void confirm_workspace_switcher(SelvorApp &app) {
  auto &s = app.shell;
  // Copied out before anything else, because close_workspace_switcher clears the text it comes
  // from and create_workspace still needs the name.
  const std::string query = trimmed_query(app);
  if (s.overlays.workspace_switcher_creating) {
    // A blank name leaves the switcher open, still waiting for one.
    if (query.empty())
      return;
    close_workspace_switcher(app);
    create_workspace(app, query);
    return;
  }
  auto entries = workspace_switch_entries(app);
  // The selection can lie past the end once the query has shortened the list; confirming then does
  // nothing.
  if (s.workspace_switcher_selected >= entries.size())
    return;
  const WorkspaceSwitchEntry e = entries[s.workspace_switcher_selected];
  if (e.workspace) {
    if (*e.workspace >= app.workspaces.size())
      return;
    std::string id = app.workspaces[*e.workspace].id;
    close_workspace_switcher(app);
    switch_workspace(app, id);
  } else if (!query.empty()) {
    close_workspace_switcher(app);
    create_workspace(app, query);
  } else {
    // The create row with no query turns the search field into the name field. From here
    // workspace_switch_entries returns no rows, and the next confirm takes the naming branch
    // above.
    s.workspace_switcher_selected = 0;
    s.overlays.workspace_switcher_creating = true;
    focus_field(s, field(FieldKind::WorkspaceSearch));
    set_status(app, "Type a name for the new workspace");
  }
}

namespace {

// An environment-encryption dialog asks for the workspace it was opened in.
void cancel_encryption_dialog(SelvorApp &app) {
  if (const auto &sync = app.services.git_sync; sync && sync->sync_dialog_open(app))
    sync->cancel_sync_operation(app);
}

} // namespace

void create_workspace(SelvorApp &app, const std::string &name) {
  // A switch in progress is loading the next workspace's collections: the same answer.
  if (app.workspace_switching || app.collections_loading) {
    set_status(app, std::string(collections_loading));
    return;
  }
  // The busy checks come before the entry is added: switch_workspace would refuse for the same
  // reasons, and the list would keep a workspace that was never opened.
  WorkspaceEntry entry{uuid_v7(), unique_workspace_name(app.workspaces, name)};
  // The entry must be in the list before the switch, since switch_workspace looks its target up
  // there by id.
  app.workspaces.push_back(entry);
  switch_workspace(app, entry.id);
}

void switch_workspace(SelvorApp &app, const std::string &id) {
  // Points into app.workspaces and is read again for the status text, so no step before that may
  // add or remove workspaces.
  const WorkspaceEntry *target = nullptr;
  for (const auto &w : app.workspaces)
    if (w.id == id)
      target = &w;
  gui::App *cx = app.shell.gui_app;
  if (!target || app.active_workspace_id == id || !cx)
    return;
  if (app.workspace_switching) {
    set_status(app, std::string(still_loading));
    return;
  }
  // Named for what is running: while only the start-up scan runs, no workspace is loading.
  if (app.collections_loading) {
    set_status(app, std::string(collections_loading));
    return;
  }
  cancel_encryption_dialog(app);
  // The outgoing workspace is written first, so nothing typed before the switch is lost.
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  app.workspace_switching = true;
  app.pending_workspace_id = id;
  app.shell.overlays.workspace_loading = true;
  // Each switch gets its own number: with the counter at 7 this one carries 8, and its failure is
  // acted on only while the counter still reads 8.
  const std::uint64_t token = ++app.workspace_switch_token;
  set_status(app, "Switching to workspace \"" + target->name + "\"…");
  auto storage = app.services.storage;
  // The lambda works on copies of the storage handle and the id, so the background thread does not
  // touch app.
  auto load = cx->background().spawn([storage, id]() -> std::optional<LoadedWorkspace> {
    if (!storage)
      return std::nullopt;
    // The storage writer is flushed before the read, so the reload comes after the save made
    // above.
    storage->flush_storage_writer();
    LoadedWorkspace loaded;
    if (!storage->reload_workspace(id, loaded.data, loaded.problems))
      return std::nullopt;
    read_kept_responses(*storage, loaded);
    return loaded;
  });
  install_switch(app.shell.self, id, token, std::move(load)).detach();
}

bool switch_workspace_now(SelvorApp &app, const std::string &id) {
  bool known = false;
  for (const auto &w : app.workspaces)
    known = known || w.id == id;
  if (!known || app.active_workspace_id == id)
    return false;
  if (app.workspace_switching) {
    set_status(app, std::string(still_loading));
    return false;
  }
  if (app.collections_loading) {
    set_status(app, std::string(collections_loading));
    return false;
  }
  auto storage = app.services.storage;
  if (!storage)
    return false;
  cancel_encryption_dialog(app);
  storage->save_profile_tree(app);
  storage->flush_storage_writer();
  LoadedWorkspace loaded;
  // The switching flag is raised only after this read succeeds, so a failure has no loading state
  // to undo.
  if (!storage->reload_workspace(id, loaded.data, loaded.problems)) {
    set_status(app, std::string(cannot_read), true);
    return false;
  }
  read_kept_responses(*storage, loaded);
  // The same completion as a background switch, under a token of its own.
  app.workspace_switching = true;
  const std::uint64_t token = ++app.workspace_switch_token;
  return finish_workspace_switch(app, id, token, std::move(loaded));
}

void delete_workspace(SelvorApp &app, const std::string &id) {
  if (app.workspaces.size() < 2) {
    set_status(app, "Can't delete the only workspace", true);
    return;
  }
  if (app.workspace_switching) {
    set_status(app, std::string(still_loading));
    return;
  }
  if (app.active_workspace_id == id)
    cancel_encryption_dialog(app);
  auto it = std::find_if(app.workspaces.begin(), app.workspaces.end(),
                         [&](const WorkspaceEntry &w) { return w.id == id; });
  if (it == app.workspaces.end())
    return;
  if (app.collections_loading) {
    set_status(app, std::string(collections_loading));
    return;
  }
  // Copied because the entry is erased before the status message is put together.
  const std::string name = it->name;
  if (app.active_workspace_id == id) {
    // Takes the first workspace other than this one: deleting A from A, B, C moves to B.
    std::string other;
    for (const auto &w : app.workspaces)
      if (w.id != id && other.empty())
        other = w.id;
    // The active workspace goes only once another one is in.
    if (!switch_workspace_now(app, other))
      return;
  }
  const bool branch_kept =
      app.services.git_sync && app.services.git_sync->remote_has_workspace_branch(id);
  // Erased by id and not through the iterator found earlier, so this step does not depend on it
  // surviving the switch.
  std::erase_if(app.workspaces, [&](const WorkspaceEntry &w) { return w.id == id; });
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  set_status(app, "Deleted workspace \"" + name + "\"" +
                      (branch_kept ? " \u2014 its branch is still on the sync remote" : ""));
}

void ask_delete_workspace(SelvorApp &app, std::size_t index) {
  if (index >= app.workspaces.size())
    return;
  const auto &w = app.workspaces[index];
  // The id is stored instead of the index, so the confirmation still names the same workspace if
  // the list changes meanwhile.
  app.shell.overlays.pending_delete = PendingDelete{PendingDelete::Kind::workspace, w.id, w.name};
  app.pending_delete_armed_at.reset();
}

void confirm_pending_delete(SelvorApp &app) {
  // The request is taken out before it is acted on, so a second confirm finds nothing and returns.
  auto pending = std::exchange(app.shell.overlays.pending_delete, std::nullopt);
  app.pending_delete_armed_at.reset();
  if (!pending)
    return;
  if (pending->kind == PendingDelete::Kind::workspace)
    delete_workspace(app, pending->id);
  else if (app.services.sidebar)
    // By id, not by name: the Global environment of a name the collection also has serves the
    // other collections too, and deleting one collection's "Dev" must not take it from them.
    app.services.sidebar->delete_environment(app, pending->id);
}

void cancel_pending_delete(SelvorApp &app) {
  app.shell.overlays.pending_delete.reset();
  app.pending_delete_armed_at.reset();
}

} // namespace selvor::shell
