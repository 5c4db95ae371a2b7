#include "app/startup/background_work.h"

#include "app/services/onboarding_services.h"
#include "app/services/updates_crash_services.h"
#include "app/startup/load_essentials.h"
#include "core/startup_trace.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/codegen/sample_requests.h"
#include "features/environments/env_editing.h"
#include "features/environments/environment_actions.h"
#include "features/environments/environment_lookup.h"
#include "features/history/history_entries.h"
#include "features/request/send/run_summary.h"
#include "features/runner/runner_tabs.h"
#include "features/sidebar/collection_folder_prep.h"
#include "features/sync/git_sync_services.h"
#include "features/themes/theme_services.h"
#include "features/themes/theme_watch.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/attach_shell.h"
#include "shell/save_to_collection.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unordered_set>

namespace selvor {
namespace {

// The playground service's base address; none (and so no playground) when unset or empty.
std::optional<std::string> playground_base_url() {
  const char *url = std::getenv("SELVOR_PLAYGROUND_URL");
  if (!url || !*url)
    return std::nullopt;
  return std::string(url);
}

gui::Task<void> collection_install_task(gui::WeakEntity<SelvorApp> weak,
                                        gui::Task<std::vector<LibraryCollection>> headers,
                                        gui::Task<LoadedCollections> full) {
  auto got_headers = co_await headers;
  if (!weak.alive())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    install_collection_headers(app, std::move(got_headers));
    startup_trace_mark("collection headers installed");
    cx.notify();
  });
  auto loaded = co_await full;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    install_loaded_collections(app, std::move(loaded.collections), loaded.problems);
    startup_trace_mark("collections installed");
    cx.notify();
  });
}

using TabResponses = std::vector<std::pair<std::string, ResponseRecord>>;

// Restored tabs get the responses they showed, read off the main thread so that a large one
// does not hold the first frame; a tab that got another response meanwhile keeps that one.
gui::Task<void> tab_responses_task(gui::WeakEntity<SelvorApp> weak, gui::Task<TabResponses> read) {
  auto responses = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    for (auto &[response_id, response] : responses)
      for (auto &tab : app.shell.tabs.request_tabs)
        if (tab.response_id == response_id && !tab.last_response)
          tab.last_response = response;
    cx.notify();
  });
}

// The history rows' marks ("200 \u00b7") are kept only in memory: after a restart they are read
// back from the responses the entries kept, off the main thread.
gui::Task<void> history_marks_task(gui::WeakEntity<SelvorApp> weak,
                                   gui::Task<storage::HistoryMarks> read) {
  auto marks = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    storage::remember_history_marks(app, marks);
    cx.notify();
  });
}

gui::Task<void> merge_themes_task(gui::WeakEntity<SelvorApp> weak, gui::Task<ThemeList> rebuilt) {
  auto list = co_await rebuilt;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    const bool same_skipped = app.themes.skipped == list.skipped;
    app.themes.skipped = std::move(list.skipped);
    if (merge_theme_entries(app.themes, std::move(list.entries)) || !same_skipped)
      cx.notify();
    startup_trace_mark("themes merged");
  });
}

// The sync panel shows the keys this machine keeps once the keyring has answered; the look
// stops as soon as it has (at once, for a keyring that answers before the first frame).
gui::Task<void> env_keys_task(gui::App &app, gui::WeakEntity<SelvorApp> weak) {
  bool waited = false;
  while (weak.alive()) {
    bool reading = false;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      reading = a.unlocked_env_keys.reading();
      if (!reading && waited)
        cx.notify();
    });
    if (!reading)
      co_return;
    waited = true;
    co_await app.foreground().timer(std::chrono::milliseconds(50));
  }
}

} // namespace

void sort_collections(std::vector<LibraryCollection> &collections) {
  std::stable_sort(collections.begin(), collections.end(),
                   [](const LibraryCollection &a, const LibraryCollection &b) {
                     if (a.order != b.order)
                       return a.order < b.order;
                     return a.id < b.id;
                   });
}

std::vector<LibraryCollection> load_collection_headers(CollectionStorageServices &storage,
                                                       const std::filesystem::path &data_folder,
                                                       const std::string &workspace_id) {
  LoadProblems problems;
  auto overlays = storage.read_secret_overlays(data_folder, workspace_id, problems);
  auto workspace = storage.workspace_folder(data_folder, workspace_id);
  std::vector<LibraryCollection> headers;
  for (const auto &entry : storage.list_collection_folders(workspace / "collections", problems))
    if (auto header = storage.read_collection_header(entry, overlays, problems)) {
      header->header_only = true;
      headers.push_back(std::move(*header));
    }
  sort_collections(headers);
  for (auto &linked : storage.read_linked_collection_headers(workspace, problems)) {
    if (!linked.placeholder)
      linked.header_only = true;
    headers.push_back(std::move(linked));
  }
  startup_trace_mark("collection headers loaded");
  return headers;
}

LoadedCollections load_all_collections(CollectionStorageServices &storage,
                                       const std::filesystem::path &data_folder,
                                       const std::string &workspace_id) {
  LoadedCollections out;
  auto overlays = storage.read_secret_overlays(data_folder, workspace_id, out.problems);
  auto workspace = storage.workspace_folder(data_folder, workspace_id);
  out.collections = storage.load_collections(workspace / "collections", overlays, out.problems);
  // As the headers: linked folders after the stored collections, in the order they were opened.
  sort_collections(out.collections);
  storage::add_linked_collections(
      out.collections, storage.load_linked_collections(workspace, overlays, out.problems),
      out.problems);
  startup_trace_mark("collections loaded");
  return out;
}

void install_collection_headers(SelvorApp &app, std::vector<LibraryCollection> headers) {
  if (!app.collections_loading)
    return;
  auto &library = collections_mut(app);
  for (auto &c : library)
    headers.push_back(std::move(c));
  library = std::move(headers);
}

// Run once the collections are in: before that the library is empty and every id would go.
void prune_expanded_ids(SelvorApp &app) {
  std::unordered_set<std::string> keep{"__favorites__"};
  std::vector<std::string> folders;
  for (const auto &c : app.collections()) {
    keep.insert(c.id);
    send::collect_folder_ids(c.items, folders);
  }
  keep.insert(folders.begin(), folders.end());
  std::erase_if(app.expanded_collections,
                [&](const std::string &id) { return !keep.contains(id); });
}

void install_loaded_collections(SelvorApp &app, std::vector<LibraryCollection> collections,
                                const LoadProblems &problems) {
  // 1. Loaded collections replace their headers; collections made meanwhile stay. A header
  // whose full read failed stays visible, still marked, so no save writes it over the files.
  // The linked folders this read took, not the collections moved to folders below.
  std::unordered_set<std::string> read_linked;
  for (const auto &c : collections)
    if (!c.linked_path.empty() && !c.placeholder && !c.header_only)
      read_linked.insert(c.id);
  {
    auto &library = collections_mut(app);
    std::unordered_set<std::string> loaded;
    for (const auto &c : collections)
      loaded.insert(c.id);
    for (auto &c : library)
      if (!loaded.contains(c.id))
        collections.push_back(std::move(c));
    library = std::move(collections);
  }
  shell::take_saved_auth_marks(app);
  // 2. Selected environments, handed over once.
  for (auto &c : collections_mut(app)) {
    auto it = app.collection_environment_ids.find(c.id);
    if (it == app.collection_environment_ids.end())
      continue;
    bool exists = std::any_of(c.environments.begin(), c.environments.end(),
                              [&](const CollectionEnvironment &e) { return e.id == it->second; });
    if (exists)
      c.selected_environment_id = it->second;
  }
  app.collection_environment_ids.clear();
  sidebar::note_unreadable_files(app, problems);
  // 3.
  app.collections_loading = false;
  prune_expanded_ids(app);
  // 4.
  if (!app.active_environment_id || !environment_exists(app, *app.active_environment_id))
    app.active_environment_id = environment_in_force(app);
  // 5.
  seed_playground_collection(app);
  // 6.
  if (app.project_collection_id) {
    const auto &lib = app.collections();
    bool found = std::any_of(lib.begin(), lib.end(), [&](const LibraryCollection &c) {
      return c.id == *app.project_collection_id;
    });
    if (!found) {
      app.project_collection_id.reset();
      if (app.sidebar_view == SidebarView::project)
        app.sidebar_view = SidebarView::collections;
    }
  }
  // 7. Problems of the profile read still shown stay in front of the collections' own.
  if (auto message = persistence::load_failures_message(problems)) {
    constexpr std::string_view lead = "Selvor could not load ";
    if (app.status_message.starts_with(lead))
      set_status(app, app.status_message + "; " + message->substr(lead.size()), true);
    else
      set_status(app, *message, true);
  }
  // Files read otherwise than they are written are told as an open tells them, until each
  // agrees.
  sidebar::tell_load_notices(app, problems);
  // 8. Runner tabs whose collection or folder is gone.
  runner::prune_runner_tabs(app);
  // 9. Collections kept in the profile move to linked folders; placeholders and headers whose
  // full read failed are not collections to move.
  // One the user unlinked stays where the unlink put it. A move of the user's data is said,
  // with where the copy in the workspace goes.
  bool migrated = false;
  std::vector<std::string> to_migrate;
  for (const auto &c : app.collections())
    if (c.linked_path.empty() && !c.placeholder && !c.header_only &&
        !app.services.storage->kept_in_workspace(c.id))
      to_migrate.push_back(c.id);
  std::vector<std::string> moved;
  for (const auto &id : to_migrate)
    if (app.services.storage->migrate_to_linked_folder(app, id))
      for (const auto &c : app.collections())
        if (c.id == id)
          moved.push_back(fmt::format("\"{}\" to {}", c.name, c.linked_path));
  migrated = !moved.empty();
  if (migrated && !app.status_is_error)
    set_status(
        app, fmt::format("Moved {} into {} of its own: {}; the copy kept in the workspace "
                         "goes once the new folder is written, to the Trash where it held folders",
                         moved.size() == 1 ? "a collection" : "collections",
                         moved.size() == 1 ? "a folder" : "folders", fmt::join(moved, ", ")));
  // Linked folders are watched from here on, for the outside edits that come after the read.
  app.services.storage->sync_linked_watcher(app);
  // The writer takes the linked collections read as what their files were made from, where the
  // library keeps them: a copy of 10,000 requests held the start up.
  for (const auto &c : *app.library)
    if (read_linked.contains(c.id))
      app.services.storage->note_linked_collection_read(
          std::shared_ptr<const LibraryCollection>(app.library, &c));
  if (migrated)
    app.save_needed = true;
  // 10.
  if (app.save_needed) {
    app.save_needed = false;
    app.services.storage->save_profile_tree(app);
  }
}

void seed_playground_collection(SelvorApp &app) {
  // Once per profile, not once per run: a playground the user deleted does not come back at
  // the next start.
  if (app.settings.starter_collection_seeded)
    return;
  const auto &lib = app.collections();
  bool present = std::any_of(lib.begin(), lib.end(), [](const LibraryCollection &c) {
    return c.name == playground_name && c.linked_path.empty();
  });
  if (present) {
    app.settings.starter_collection_seeded = true;
    app.services.storage->save_profile_tree(app);
    return;
  }
  // Marked as seeded only once the collection went in, so a start without the service's
  // address does not stop a later one from adding it.
  const auto base_url = playground_base_url();
  if (!base_url)
    return;
  LibraryCollection playground = build_playground_collection(*base_url);
  app.settings.starter_collection_seeded = true;
  if (lib.empty()) {
    app.expanded_collections.insert(playground.id);
    app.sidebar_view = SidebarView::collections;
  }
  collections_mut(app).push_back(std::move(playground));
  app.services.storage->save_profile_tree(app);
}

void warm_up_tool_probes(gui::App &app, const std::shared_ptr<GitSyncServices> &sync) {
  if (!sync)
    return;
  app.background().post([sync] {
    sync->git_cli_available();
    sync->github_cli_available();
  });
}

void start_background_work(gui::App &app, const gui::Entity<SelvorApp> &entity,
                           const std::filesystem::path &data_folder) {
  auto weak = entity.downgrade();
  AppServices services;
  bool loading = false;
  std::optional<std::string> workspace;
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    services = a.services;
    loading = a.collections_loading;
    workspace = a.active_workspace_id;
  });
  env_keys_task(app, weak).detach();
  // The writer thread's failures reach the status through the main thread.
  auto run_on_app = [&app, weak](std::function<void(SelvorApp &)> run) {
    app.foreground().post([weak, run = std::move(run)] {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
        run(a);
        cx.notify();
      });
    });
  };
  services.storage->attach_main_thread(run_on_app);
  services.git_sync->attach_main_thread(run_on_app);
  services.git_sync->attach_quit([&app] { app.quit(); });
  // 1. Collections.
  if (loading && workspace) {
    auto storage = services.storage;
    auto headers = app.background().spawn([storage, data_folder, id = *workspace] {
      return load_collection_headers(*storage, data_folder, id);
    });
    auto full = app.background().spawn([storage, data_folder, id = *workspace] {
      return load_all_collections(*storage, data_folder, id);
    });
    collection_install_task(weak, std::move(headers), std::move(full)).detach();
  } else if (loading) {
    (void)entity.update(
        [](SelvorApp &a, gui::Context<SelvorApp> &) { install_loaded_collections(a, {}, {}); });
  }
  (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    if (!a.collections_loading)
      seed_playground_collection(a);
  });
  // Responses of the restored tabs.
  std::vector<std::string> response_ids;
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    for (const auto &tab : a.shell.tabs.request_tabs)
      if (tab.response_id && std::find(response_ids.begin(), response_ids.end(),
                                       *tab.response_id) == response_ids.end())
        response_ids.push_back(*tab.response_id);
  });
  if (!response_ids.empty()) {
    auto read = app.background().spawn([storage = services.storage, response_ids] {
      TabResponses out;
      for (const auto &id : response_ids)
        if (auto response = storage::stored_response_for_display(*storage, id))
          out.emplace_back(id, std::move(*response));
      return out;
    });
    tab_responses_task(weak, std::move(read)).detach();
  }
  std::vector<std::pair<std::string, std::string>> kept;
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    kept = storage::history_kept_responses(a.history);
  });
  if (!kept.empty()) {
    auto read = app.background().spawn([storage = services.storage, kept = std::move(kept)] {
      return storage::read_history_marks(*storage, kept);
    });
    history_marks_task(weak, std::move(read)).detach();
  }
  // 2. Theme rebuild.
  auto themes = services.themes;
  auto folders = themes->user_theme_folders();
  auto rebuilt =
      app.background().spawn([themes, folders] { return themes->builtin_theme_families(folders); });
  merge_themes_task(weak, std::move(rebuilt)).detach();
  // 3. Theme watch.
  start_theme_folder_watch(app, entity, themes, folders);
  // 4 to 6.
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
    // The sync's loops need the entity and the main loop before the first frame attaches them.
    attach_shell(a, cx);
    services.updates_crash->start_auto_update(a);
    a.last_auto_sync_at = app.foreground().now();
    services.git_sync->start_sync_loops(a);
  });
}

} // namespace selvor
