#include "app/storage/linked_reload.h"

#include "features/git/git_refresh.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/load_failure.h"
#include "domain/records/library_tree.h"
#include "domain/url/request_url.h"
#include "features/history/history_entries.h"
#include "features/sidebar/collection_folder_prep.h"
#include "gui/exec/foreground_executor.h"
#include "shell/tabs.h"

#include <algorithm>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view unreachable_suffix = " (unreachable)";

// A status that also tells what the read noticed, as an open does.
void set_status_noting(SelvorApp &app, const std::string &message,
                       const std::optional<std::string> &notice) {
  set_status(app, notice ? message + "; " + *notice : message);
}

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

// What a user needs to hear of a request whose file left the folder under its edits.
std::string gone_text(const std::string &name) {
  return "\"" + name +
         "\" is no longer on disk (its file was moved or deleted); its edits are only in its tab";
}

// The one request of the fresh tree that is new to it and holds exactly `before`; none when no
// request or more than one does.
template <class F> void each_request(const std::vector<CollectionNode> &tree, const F &f) {
  for (const auto &node : tree)
    if (const auto *r = std::get_if<RequestItem>(&node))
      f(*r);
    else
      each_request(std::get<FolderNode>(node).children, f);
}

const RequestItem *moved_request(const LibraryCollection &fresh,
                                 const std::vector<std::string> &old_ids,
                                 const RequestState &before) {
  const RequestItem *found = nullptr;
  bool twice = false;
  each_request(fresh.items, [&](const RequestItem &r) {
    if (r.request == before && std::ranges::find(old_ids, r.id) == old_ids.end()) {
      twice = twice || found;
      found = &r;
    }
  });
  return twice ? nullptr : found;
}

void schedule_drain(SelvorApp &app, gui::Instant when) {
  gui::App *cx = app.shell.gui_app;
  if (!cx)
    return;
  cx->foreground().post_at(when, [weak = app.shell.self] {
    (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      // Changes that were ours, or inside the repository's own folder, draw nothing.
      if (drain_linked_reloads(a))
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

shell::RequestTab *tab_by_id(SelvorApp &app, const std::string &id) {
  for (auto &tab : app.shell.tabs.request_tabs)
    if (tab.id == id)
      return &tab;
  return nullptr;
}

const RequestItem *find_request(const SelvorApp &app, const std::string &request_id) {
  for (const auto &c : app.collections())
    if (const RequestItem *found = find_request_in_tree(c.items, request_id))
      return found;
  return nullptr;
}

void fill_tab(SelvorApp &app, shell::RequestTab &tab, const RequestItem &item) {
  tab.request = item.request;
  if (tab.response_id != item.response_id || !tab.last_response) {
    tab.response_id = item.response_id;
    show_stored_response(app, tab);
  }
  tab.saved_request_id = item.id;
}

void load_saved_request_into_tab(SelvorApp &app, const std::string &request_id) {
  const RequestItem *found = find_request(app, request_id);
  if (!found)
    return;
  const RequestItem item = *found;
  if (app.shell.tabs.request_tabs.empty())
    shell::new_request_tab(app.shell);
  shell::RequestTab *tab = active_tab(app);
  if (!tab)
    return;
  fill_tab(app, *tab, item);
  app.sidebar.selected_request = item.id;
}

bool tab_has_local_edits(const SelvorApp &app, const shell::RequestTab &tab) {
  if (!tab.saved_request_id || !tab.collection_id)
    return false;
  const LibraryCollection *c = find_collection(app, *tab.collection_id);
  if (!c || c->linked_path.empty())
    return false;
  const RequestItem *item = find_request_in_tree(c->items, *tab.saved_request_id);
  return item && !same_request_sent(item->request, tab.request);
}

// A conflict is asked about in front of its tab, or of another tab of its request (they
// share one edit state); one of a tab out of view waits for that tab.
bool belongs_to_active_tab(const SelvorApp &app, const DiskConflict &d) {
  const shell::RequestTab *tab = active_tab(app);
  return tab && (tab->id == d.tab_id ||
                 (tab->collection_id == d.collection_id && tab->saved_request_id == d.request_id));
}

DiskConflict *active_conflict(SelvorApp &app) {
  for (auto &d : app.linked.disk_conflicts)
    if (belongs_to_active_tab(app, d))
      return &d;
  return nullptr;
}

void show_conflicts(SelvorApp &app) {
  app.shell.overlays.disk_conflict = active_conflict(app) != nullptr;
}

void drop_shown_conflict(SelvorApp &app) {
  auto &all = app.linked.disk_conflicts;
  if (const DiskConflict *shown = active_conflict(app))
    all.erase(all.begin() + (shown - all.data()));
  show_conflicts(app);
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
  collection_git::note_target_folder_change(app, collection_id);
}

bool drain_linked_reloads(SelvorApp &app) {
  const gui::Instant now = now_of(app);
  std::vector<std::string> ready;
  for (const auto &[id, due] : app.linked.due)
    if (due <= now)
      ready.push_back(id);
  if (ready.empty())
    return false;
  auto storage = app.services.storage;
  // The library is not all there yet, or a save is on its way: the reload waits for it, so
  // that it neither reads half-written files nor takes the save's own files for an edit.
  if (app.collections_loading || app.workspace_switching || (storage && storage->save_pending())) {
    const gui::Instant later = now + linked_debounce;
    for (const auto &id : ready)
      app.linked.due[id] = later;
    schedule_drain(app, later);
    return false;
  }
  bool reloaded = false;
  for (const auto &id : ready) {
    auto files = std::move(app.linked.changed[id]);
    app.linked.changed.erase(id);
    app.linked.due.erase(id);
    const bool outside = std::any_of(files.begin(), files.end(), [&](const fs::path &file) {
      return file.empty() || !storage || storage->linked_file_changed(file);
    });
    if (outside) {
      reload_linked_from_disk(app, id);
      reloaded = true;
    }
  }
  return reloaded;
}

void clear_unreachable_mark(LibraryCollection &c) {
  if (c.name.ends_with(unreachable_suffix))
    c.name.resize(c.name.size() - unreachable_suffix.size());
  c.placeholder = false;
}

bool reload_linked_collection(SelvorApp &app, const std::string &collection_id,
                              std::optional<std::string> *notice) {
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
    // The load-failure message of a start, not a fixed "unreachable" text: it names the folder
    // and what is wrong with it.
    const std::string why =
        problems.empty() ? std::string("missing opencollection.yml") : problems.front().error;
    set_status(app, "Selvor could not load " + folder + ": " + why, true);
    return true;
  }
  carry_blank_rows(*c, *fresh);
  keep_environment_by_name(*c, *fresh);
  fresh->order = c->order;
  *c = std::move(*fresh);
  // The files listed as left out are those this read left out.
  sidebar::set_unreadable_files(app, collection_id, {});
  sidebar::note_unreadable_files(app, problems);
  sidebar::note_notices_reread(app, collection_id, problems);
  if (notice)
    *notice = sidebar::load_notices_message(app, problems);
  return false;
}

void reload_linked_from_disk(SelvorApp &app, const std::string &collection_id) {
  // Every tab showing a saved request of the collection, as it was before the reload.
  struct Shown {
    std::string tab_id;
    std::string request_id;
    std::string name = "Request";
    std::optional<RequestState> before{};
    bool edits = false;
  };
  std::vector<Shown> shown;
  const LibraryCollection *old = find_collection(std::as_const(app), collection_id);
  for (const auto &tab : app.shell.tabs.request_tabs) {
    if (tab.collection_id != collection_id || !tab.saved_request_id)
      continue;
    Shown s{tab.id, *tab.saved_request_id};
    if (const RequestItem *item = old ? find_request_in_tree(old->items, s.request_id) : nullptr) {
      s.name = item->name;
      s.before = item->request;
    }
    s.edits = tab_has_local_edits(app, tab);
    shown.push_back(std::move(s));
  }
  const shell::RequestTab *active = active_tab(std::as_const(app));
  const std::string active_id = active ? active->id : std::string();
  const bool active_here = active && active->collection_id == collection_id;
  std::vector<std::string> old_ids;
  if (old)
    each_request(old->items, [&](const RequestItem &r) { old_ids.push_back(r.id); });
  std::optional<std::string> notice;
  if (reload_linked_collection(app, collection_id, &notice))
    return;
  // Whatever else is said, what the read noticed is said once.
  if (!active_here || notice)
    set_status_noting(app, "Collection updated from disk", notice);
  const LibraryCollection *c = find_collection(std::as_const(app), collection_id);
  for (const Shown &s : shown) {
    const RequestItem *now = c ? find_request_in_tree(c->items, s.request_id) : nullptr;
    // A file moved on disk (a git checkout that renamed it) is a request of a new id holding
    // what the old one held: its tabs follow it, so that their edits are saved to it.
    if (!now && c && s.before)
      if (const RequestItem *moved = moved_request(*c, old_ids, *s.before)) {
        for (auto &tab : app.shell.tabs.request_tabs)
          if (tab.collection_id == collection_id && tab.saved_request_id == s.request_id)
            tab.saved_request_id = moved->id;
        if (s.tab_id == active_id)
          app.sidebar.selected_request = moved->id;
        if (s.tab_id == active_id)
          set_status_noting(app,
                            s.edits ? "Request file moved on disk; the tab follows it with its "
                                      "edits"
                                    : "Request file moved on disk; the tab follows it",
                            notice);
        continue;
      }
    if (!now && s.edits) {
      // Nothing on disk holds the request any more: its edits live in its tab alone.
      auto &all = app.linked.disk_conflicts;
      std::erase_if(all, [&](const DiskConflict &d) { return d.tab_id == s.tab_id; });
      all.push_back(DiskConflict{collection_id, s.request_id, s.name, s.tab_id});
      show_conflicts(app);
      if (s.tab_id == active_id)
        set_status(app, gone_text(s.name), true);
      continue;
    }
    // The tab's own request did not change on disk: nothing to follow and nothing to ask.
    if (now && s.before && now->request == *s.before)
      continue;
    if (!s.edits) {
      if (s.tab_id == active_id) {
        load_saved_request_into_tab(app, s.request_id);
        set_status_noting(app, "Reloaded request from disk", notice);
      } else if (shell::RequestTab *tab = tab_by_id(app, s.tab_id); tab && now) {
        fill_tab(app, *tab, RequestItem(*now));
      }
      continue;
    }
    // A tab has one conflict at a time: the newest replaces its older one. The tabs of one
    // request hold one edit state, so they share one conflict too.
    auto &all = app.linked.disk_conflicts;
    std::erase_if(all, [&](const DiskConflict &d) {
      return d.tab_id == s.tab_id ||
             (d.collection_id == collection_id && d.request_id == s.request_id);
    });
    all.push_back(DiskConflict{collection_id, s.request_id, s.name, s.tab_id});
    show_conflicts(app);
    if (belongs_to_active_tab(app, all.back()))
      set_status_noting(
          app, "This request was modified externally on disk while you have local edits", notice);
  }
}

void reload_collection_from_disk(SelvorApp &app, const std::string &collection_id) {
  const LibraryCollection *c = find_collection(std::as_const(app), collection_id);
  if (!c || c->linked_path.empty())
    return set_status(app, "Collection is not linked to a folder", true);
  std::optional<std::string> notice;
  if (reload_linked_collection(app, collection_id, &notice))
    return;
  // Changes already waiting for the watcher's reload are in what was just read.
  app.linked.changed.erase(collection_id);
  app.linked.due.erase(collection_id);
  set_status_noting(app, "Reloaded collection from disk", notice);
}

const DiskConflict *shown_disk_conflict(const SelvorApp &app) {
  for (const auto &d : app.linked.disk_conflicts)
    if (belongs_to_active_tab(app, d))
      return &d;
  return nullptr;
}

void follow_active_tab_conflict(SelvorApp &app) {
  auto &all = app.linked.disk_conflicts;
  if (all.empty() && !app.shell.overlays.disk_conflict)
    return;
  // A closed tab takes its question with it; its edits went with it.
  std::erase_if(all, [&](const DiskConflict &d) { return !tab_by_id(app, d.tab_id); });
  show_conflicts(app);
}

void reload_request_from_disk(SelvorApp &app) {
  if (!shown_disk_conflict(app))
    return;
  const DiskConflict conflict = *shown_disk_conflict(app);
  if (reload_linked_collection(app, conflict.collection_id))
    return;
  // Every tab of the request takes the disk version: one left with the edits would hand them
  // back to the others.
  const shell::RequestTab *holder = tab_by_id(app, conflict.tab_id);
  const auto collection = holder ? holder->collection_id : std::nullopt;
  if (const RequestItem *found = holder ? find_request(app, conflict.request_id) : nullptr) {
    const RequestItem item = *found;
    for (auto &tab : app.shell.tabs.request_tabs)
      if (tab.id == conflict.tab_id ||
          (tab.collection_id == collection && tab.saved_request_id == conflict.request_id)) {
        fill_tab(app, tab, item);
        if (tab.id == app.shell.tabs.active_request_tab_id)
          app.sidebar.selected_request = item.id;
      }
  }
  drop_shown_conflict(app);
  set_status(app, "Reloaded request from disk");
}

void save_local_edits_to_disk(SelvorApp &app) {
  if (!shown_disk_conflict(app))
    return;
  const DiskConflict conflict = *shown_disk_conflict(app);
  // Only the tab that holds the edits can give them: with it gone nothing is written.
  const shell::RequestTab *tab = tab_by_id(app, conflict.tab_id);
  if (!tab) {
    set_status(app, "Could not save local edits", true);
    return;
  }
  const RequestState state = tab->request;
  // The folder is read again first, so that the save writes this request's file alone and
  // takes every other outside edit as it is.
  if (reload_linked_collection(app, conflict.collection_id))
    return;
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
    set_status(app, "Could not save local edits: " + gone_text(conflict.request_name), true);
    return;
  }
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  drop_shown_conflict(app);
  set_status(app, "Saved local edits to disk");
}

void dismiss_disk_conflict(SelvorApp &app) { drop_shown_conflict(app); }

void forget_disk_conflicts(SelvorApp &app, const std::string &collection_id) {
  std::erase_if(app.linked.disk_conflicts,
                [&](const DiskConflict &d) { return d.collection_id == collection_id; });
  show_conflicts(app);
}

} // namespace selvor::storage
