#include "app/storage/linked_reload.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/shell/tabs.h"
#include "app/storage/history_entries.h"
#include "domain/persistence/load_failure.h"
#include "domain/records/library_tree.h"
#include "domain/url/request_url.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view unreachable_suffix = " (unreachable)";

LibraryCollection *find_collection(SelvorApp &app, const std::string &id) {
  for (auto &c : collections_mut(app))
    if (c.id == id)
      return &c;
  return nullptr;
}

const LibraryCollection *find_collection(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

const shell::RequestTab *active_tab(const SelvorApp &app) {
  for (const auto &tab : app.shell.tabs.request_tabs)
    if (tab.id == app.shell.tabs.active_request_tab_id)
      return &tab;
  return nullptr;
}

shell::RequestTab *active_tab(SelvorApp &app) {
  for (auto &tab : app.shell.tabs.request_tabs)
    if (tab.id == app.shell.tabs.active_request_tab_id)
      return &tab;
  return nullptr;
}

void schedule_drain(SelvorApp &app, gui::Instant when) {
  gui::App *cx = app.shell.gui_app;
  if (!cx)
    return;
  cx->foreground().post_at(when, [weak = app.shell.self] {
    (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      drain_linked_reloads(a);
      cx.notify();
    });
  });
}

gui::Instant now_of(const SelvorApp &app) {
  return app.shell.gui_app ? app.shell.gui_app->foreground().now() : gui::Instant{};
}

// Blank-key rows typed into an environment but not stored yet survive the reload.
void carry_blank_rows(const LibraryCollection &old, LibraryCollection &fresh) {
  for (auto &env : fresh.environments)
    for (const auto &was : old.environments)
      if (was.name == env.name)
        for (const auto &row : was.variables)
          if (std::all_of(row.key.begin(), row.key.end(),
                          [](unsigned char ch) { return std::isspace(ch); }))
            env.variables.push_back(row);
}

void keep_environment_by_name(const LibraryCollection &old, LibraryCollection &fresh) {
  fresh.selected_environment_id.reset();
  if (!old.selected_environment_id)
    return;
  for (const auto &was : old.environments)
    if (was.id == *old.selected_environment_id)
      for (const auto &env : fresh.environments)
        if (env.name == was.name)
          fresh.selected_environment_id = env.id;
}

void load_saved_request_into_tab(SelvorApp &app, const std::string &request_id) {
  const RequestItem *found = nullptr;
  for (const auto &c : app.collections())
    if ((found = find_request_in_tree(c.items, request_id)))
      break;
  if (!found)
    return;
  const RequestItem item = *found;
  if (app.shell.tabs.request_tabs.empty())
    shell::new_request_tab(app.shell);
  shell::RequestTab *tab = active_tab(app);
  if (!tab)
    return;
  tab->request = item.request;
  if (tab->response_id != item.response_id || !tab->last_response) {
    tab->response_id = item.response_id;
    show_stored_response(app, *tab);
  }
  tab->saved_request_id = item.id;
  app.sidebar.selected_request = item.id;
}

void clear_conflict(SelvorApp &app) {
  app.linked.disk_conflict.reset();
  app.shell.overlays.disk_conflict = false;
}

} // namespace

void note_linked_changes(SelvorApp &app, const std::string &collection_id,
                         const std::vector<fs::path> &files) {
  auto &changed = app.linked.changed[collection_id];
  if (files.empty())
    changed.insert(fs::path());
  changed.insert(files.begin(), files.end());
  const gui::Instant due = now_of(app) + linked_debounce;
  app.linked.due.insert_or_assign(collection_id, due);
  schedule_drain(app, due);
}

void drain_linked_reloads(SelvorApp &app) {
  const gui::Instant now = now_of(app);
  std::vector<std::string> ready;
  for (const auto &[id, due] : app.linked.due)
    if (due <= now)
      ready.push_back(id);
  if (ready.empty())
    return;
  auto storage = app.services.storage;
  // The library is not all there yet, or a save is on its way: the reload waits for it, so
  // that it neither reads half-written files nor takes the save's own files for an edit.
  if (app.collections_loading || app.workspace_switching || (storage && storage->save_pending())) {
    const gui::Instant later = now + linked_debounce;
    for (const auto &id : ready)
      app.linked.due[id] = later;
    schedule_drain(app, later);
    return;
  }
  for (const auto &id : ready) {
    auto files = std::move(app.linked.changed[id]);
    app.linked.changed.erase(id);
    app.linked.due.erase(id);
    const bool outside = std::any_of(files.begin(), files.end(), [&](const fs::path &file) {
      return file.empty() || !storage || storage->linked_file_changed(file);
    });
    if (outside)
      reload_linked_from_disk(app, id);
  }
}

bool reload_linked_collection(SelvorApp &app, const std::string &collection_id) {
  const LibraryCollection *current = find_collection(std::as_const(app), collection_id);
  if (!current || current->linked_path.empty() || !app.services.storage)
    return false;
  const std::string folder = current->linked_path;
  LoadProblems problems;
  auto fresh = app.services.storage->read_linked_collection(collection_id, folder, problems);
  LibraryCollection *c = find_collection(app, collection_id);
  if (!c)
    return false;
  if (!fresh) {
    std::string name = c->name;
    if (name.ends_with(unreachable_suffix))
      name.resize(name.size() - unreachable_suffix.size());
    c->name = name + std::string(unreachable_suffix);
    c->placeholder = true;
    const std::string why =
        problems.empty() ? std::string("missing opencollection.yml") : problems.front().error;
    set_status(app, "Selvor could not load " + folder + ": " + why, true);
    return true;
  }
  carry_blank_rows(*c, *fresh);
  keep_environment_by_name(*c, *fresh);
  fresh->order = c->order;
  *c = std::move(*fresh);
  return false;
}

bool active_tab_has_local_edits(const SelvorApp &app) {
  const shell::RequestTab *tab = active_tab(app);
  if (!tab || !tab->saved_request_id || !tab->collection_id)
    return false;
  const LibraryCollection *c = find_collection(app, *tab->collection_id);
  if (!c || c->linked_path.empty())
    return false;
  const RequestItem *item = find_request_in_tree(c->items, *tab->saved_request_id);
  return item && !same_request_sent(item->request, tab->request);
}

void reload_linked_from_disk(SelvorApp &app, const std::string &collection_id) {
  const shell::RequestTab *tab = active_tab(std::as_const(app));
  const std::optional<std::string> request_id = tab ? tab->saved_request_id : std::nullopt;
  const std::optional<std::string> owner = tab ? tab->collection_id : std::nullopt;
  std::string request_name = "Request";
  std::optional<RequestState> before;
  if (const LibraryCollection *c = find_collection(std::as_const(app), collection_id);
      c && request_id)
    if (const RequestItem *item = find_request_in_tree(c->items, *request_id)) {
      request_name = item->name;
      before = item->request;
    }
  const bool edits = active_tab_has_local_edits(app);
  if (reload_linked_collection(app, collection_id))
    return;
  if (!tab || owner != collection_id) {
    set_status(app, "Collection updated from disk");
    return;
  }
  if (!request_id)
    return;
  const LibraryCollection *c = find_collection(std::as_const(app), collection_id);
  const RequestItem *now = c ? find_request_in_tree(c->items, *request_id) : nullptr;
  // The tab's own request did not change on disk: nothing to follow and nothing to ask.
  if (now && before && now->request == *before)
    return;
  if (!edits) {
    load_saved_request_into_tab(app, *request_id);
    set_status(app, "Reloaded request from disk");
    return;
  }
  app.linked.disk_conflict = DiskConflict{collection_id, *request_id, request_name};
  app.shell.overlays.disk_conflict = true;
  set_status(app, "This request was modified externally on disk while you have local edits");
}

void reload_collection_from_disk(SelvorApp &app, const std::string &collection_id) {
  const LibraryCollection *c = find_collection(std::as_const(app), collection_id);
  if (!c || c->linked_path.empty())
    return set_status(app, "Collection is not linked to a folder", true);
  if (reload_linked_collection(app, collection_id))
    return;
  // Changes already waiting for the watcher's reload are in what was just read.
  app.linked.changed.erase(collection_id);
  app.linked.due.erase(collection_id);
  set_status(app, "Reloaded collection from disk");
}

void reload_request_from_disk(SelvorApp &app) {
  if (!app.linked.disk_conflict)
    return;
  const DiskConflict conflict = *app.linked.disk_conflict;
  if (reload_linked_collection(app, conflict.collection_id))
    return;
  load_saved_request_into_tab(app, conflict.request_id);
  clear_conflict(app);
  set_status(app, "Reloaded request from disk");
}

void save_local_edits_to_disk(SelvorApp &app) {
  if (!app.linked.disk_conflict)
    return;
  const DiskConflict conflict = *app.linked.disk_conflict;
  // The folder is read again first, so that the save writes this request's file alone and
  // takes every other outside edit as it is.
  if (reload_linked_collection(app, conflict.collection_id))
    return;
  const shell::RequestTab *tab = active_tab(std::as_const(app));
  const RequestState state = tab ? tab->request : default_request_state();
  bool stored = false;
  for (auto &c : collections_mut(app)) {
    if (c.linked_path.empty())
      continue;
    std::vector<RequestItem *> requests;
    collect_tree_requests(c.items, requests);
    for (RequestItem *item : requests)
      if (item->id == conflict.request_id) {
        item->request = state;
        stored = true;
      }
  }
  if (!stored) {
    set_status(app, "Could not save local edits", true);
    return;
  }
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  clear_conflict(app);
  set_status(app, "Saved local edits to disk");
}

void dismiss_disk_conflict(SelvorApp &app) { clear_conflict(app); }

} // namespace selvor::storage
