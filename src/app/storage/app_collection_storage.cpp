#include "app/storage/app_collection_storage.h"

#include "app/selvor_app.h"
#include "app/storage/app_snapshot.h"
#include "app/storage/collection_move.h"
#include "app/storage/folder_move.h"
#include "app/storage/linked_reload.h"
#include "base/read_file.h"
#include "core/storage/apply_plan.h"
#include "core/storage/linked_poll.h"
#include "core/storage/storage_writer.h"
#include "core/storage/stored_responses.h"
#include "core/storage/tree_read/collection_scan.h"
#include "core/storage/tree_read/profile_reader.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/data_layout.h"
#include "domain/text/blank.h"
#include "domain/yaml/yaml_parse.h"
#include "platform/atomic_file.h"
#include "shell/save_to_collection.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ranges>
#include <set>
#include <string_view>

namespace selvor::storage {

struct AppCollectionStorage::OutcomeSink {
  std::mutex mutex;
  RunOnApp run;
  // Tree saves whose outcome a tab waits for: while there is one, every tree outcome goes to
  // the main thread, a plain success too.
  std::atomic<std::size_t> awaited{0};
};

struct AppCollectionStorage::WatchedRoots {
  std::mutex mutex;
  // Canonical folder to its collection's id and the folder as the collection names it.
  std::map<fs::path, std::pair<std::string, fs::path>> roots;
  bool failed = false;
};

namespace {

// Machine-local, as the unlink that made it was: one collection id a line.
fs::path kept_in_workspace_path(const fs::path &data_folder) {
  return data_folder / "local" / "kept-in-workspace";
}

// A load error still shown stays in front: the save's notes on the files it kept follow it, so
// the files that did not load are still named.
void show_storage_status(SelvorApp &app, const StorageStatus &status) {
  constexpr std::string_view load_error = "Selvor could not load ";
  constexpr std::string_view saved = "Saved";
  if (!status.is_error && app.status_is_error && app.status_message.starts_with(load_error))
    set_status(app, app.status_message + status.message.substr(saved.size()), true);
  else
    set_status(app, status.message, status.is_error);
}

bool is_below(const fs::path &path, const fs::path &folder) {
  return path == folder || path.native().starts_with((folder / "").native());
}

} // namespace

AppCollectionStorage::~AppCollectionStorage() {
  poll_.reset();
  watcher_.reset();
}

AppCollectionStorage::AppCollectionStorage(StorageWriter *injected)
    : writer_(injected), sink_(std::make_shared<OutcomeSink>()),
      baseline_(std::make_shared<LinkedBaseline>()), roots_(std::make_shared<WatchedRoots>()) {
  writer().set_outcome_handler(
      [weak = std::weak_ptr<OutcomeSink>(sink_)](const StorageOutcome &outcome) {
        auto sink = weak.lock();
        const StorageStatus status = storage_status(outcome);
        // A plain success says nothing: the status keeps what the user last did or was told.
        const bool show = status.is_error || !outcome.set_aside.empty() ||
                          !outcome.changed_outside.empty() || !outcome.trashed.empty();
        const bool awaited =
            sink && outcome.kind == StorageOutcome::Kind::profile_tree && sink->awaited.load() > 0;
        if (!show && !awaited)
          return;
        if (status.is_error)
          std::fprintf(stderr, "selvor: %s\n", status.message.c_str());
        if (!sink)
          return;
        std::optional<shell::TreeSaveResult> result;
        if (awaited)
          result = shell::TreeSaveResult{outcome.generation, outcome.error.has_value(),
                                         outcome.refused_requests};
        std::lock_guard lock(sink->mutex);
        if (sink->run)
          sink->run([status, show, result = std::move(result), weak](SelvorApp &app) {
            if (show)
              show_storage_status(app, status);
            if (!result)
              return;
            const std::size_t settled = shell::take_tree_save_result(app, *result);
            if (auto sink = weak.lock())
              sink->awaited.fetch_sub(std::min(settled, sink->awaited.load()));
          });
      });
}

StorageWriter &AppCollectionStorage::writer() { return writer_ ? *writer_ : storage_writer(); }

void AppCollectionStorage::remember(const UnreadPaths &paths) {
  std::lock_guard lock(mutex_);
  auto add = [](std::vector<fs::path> &into, const std::vector<fs::path> &from) {
    for (const auto &p : from)
      if (std::find(into.begin(), into.end(), p) == into.end())
        into.push_back(p);
  };
  add(unread_.files, paths.files);
  add(unread_.folders, paths.folders);
}

UnreadPaths AppCollectionStorage::unread_paths() const {
  std::lock_guard lock(mutex_);
  return unread_;
}

void AppCollectionStorage::lock_data_folder(const std::filesystem::path &data_folder) {
  std::lock_guard lock(mutex_);
  if (locked_folder_ == data_folder && (lock_ || locked_out_))
    return;
  lock_.reset();
  locked_out_.reset();
  locked_folder_ = data_folder;
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  auto taken = platform::InstanceLock::acquire(persistence::instance_lock_path(data_folder));
  if (taken) {
    lock_.emplace(std::move(*taken));
    return;
  }
  // A folder where no lock file can be made still opens; its saves report their own failures.
  if (!taken.error().held_elsewhere)
    return;
  std::string who = "Selvor is already running with this data folder";
  if (taken.error().owner)
    who += " (process " + std::to_string(*taken.error().owner) + ")";
  locked_out_ = who + ": nothing you change in this window is saved";
}

void AppCollectionStorage::remember_linked_folder(const fs::path &folder, bool again) {
  if (again) {
    take_linked_baseline(*baseline_, folder);
    return;
  }
  // Read by the writer, before the save that follows: the main thread never waits for it.
  std::lock_guard lock(baseline_->mutex);
  if (!baseline_->known.contains(folder))
    baseline_->pending.insert(folder);
}

void AppCollectionStorage::retake_linked_baseline_soon(const fs::path &folder, bool sweep) {
  {
    std::lock_guard lock(baseline_->mutex);
    baseline_->pending.insert(folder);
  }
  {
    std::lock_guard lock(mutex_);
    sweep = sweep && swept_.insert(folder).second;
  }
  // Reading every file of a large folder again took as long as its parse, off the start's
  // path on the writer: soon, and before any save queued after this.
  (void)writer().queue_task([baseline = baseline_, folder, sweep] {
    if (sweep)
      platform::remove_stale_temp_files(folder, true);
    take_pending_baselines(*baseline);
  });
}

void AppCollectionStorage::seed_render_keys(const LibraryCollection &read,
                                            std::uint64_t read_after) {
  fs::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (!root.empty())
    writer().seed_render_keys(std::move(root), read, read_after);
}

void AppCollectionStorage::sweep_temp_files(const fs::path &folder) {
  {
    std::lock_guard lock(mutex_);
    if (!swept_.insert(folder).second)
      return;
  }
  // Safe beside this process's own writes: only files of writers no longer running go.
  platform::remove_stale_temp_files(folder, true);
}

void AppCollectionStorage::note_linked_collection_read(
    std::shared_ptr<const LibraryCollection> collection) {
  if (!collection || collection->linked_path.empty())
    return;
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (!root.empty()) {
    const std::uint64_t read_after = writer().trees_written();
    writer().seed_render_keys(std::move(root), std::move(collection), read_after);
  }
}

bool AppCollectionStorage::linked_file_changed(const fs::path &path) {
  return storage::linked_file_changed(*baseline_, path);
}

std::optional<std::string> AppCollectionStorage::locked_out() const {
  std::lock_guard lock(mutex_);
  return locked_out_;
}

ProfileTree AppCollectionStorage::load_profile_tree(const std::filesystem::path &data_folder,
                                                    LoadProblems &problems) {
  // The second program on one data folder reads it but never writes over the first's files.
  lock_data_folder(data_folder);
  if (!locked_out()) {
    sweep_temp_files(data_folder);
    // What an import or a move killed half-way left: no document names it.
    storage::clear_unfinished_collection_folders(data_folder);
  }
  auto loaded = storage::load_profile_tree(data_folder, problems);
  remember(loaded.unread);
  std::set<std::string> kept;
  if (auto text = whole_file_if_readable(kept_in_workspace_path(data_folder)))
    for (const auto line : std::views::split(*text, '\n'))
      if (!line.empty())
        kept.emplace(line.begin(), line.end());
  {
    std::lock_guard lock(mutex_);
    data_folder_ = data_folder;
    kept_ = std::move(kept);
  }
  return std::move(loaded.tree);
}

SecretOverlays AppCollectionStorage::read_secret_overlays(const std::filesystem::path &data_folder,
                                                          const std::string &,
                                                          LoadProblems &problems) {
  return storage::read_secret_overlays(data_folder, problems);
}

std::filesystem::path AppCollectionStorage::workspace_folder(const std::filesystem::path &root,
                                                             const std::string &workspace_id) {
  return persistence::workspace_folder_path(root, workspace_id);
}

std::vector<std::filesystem::path>
AppCollectionStorage::list_collection_folders(const std::filesystem::path &folder,
                                              LoadProblems &problems) {
  return list_subfolders(folder, problems);
}

std::optional<LibraryCollection>
AppCollectionStorage::read_collection_header(const std::filesystem::path &collection_folder,
                                             const SecretOverlays &overlays,
                                             LoadProblems &problems) {
  auto file = read_collection_file_if_present(collection_folder / "opencollection.yml", problems);
  if (!file)
    return std::nullopt;
  return collection_header(*file, overlays.environments);
}

namespace {

// The linked folder's own last name ("/a/Sub/" is Sub); "Collection" when it has none that is
// valid UTF-8.
std::string linked_folder_name(const std::string &path) {
  std::string last;
  for (const auto &part : fs::path(path).relative_path())
    if (std::string name = part.string(); !name.empty() && name != ".")
      last = std::move(name);
  return !last.empty() && last != ".." && opencollection::is_valid_utf8(last) ? last : "Collection";
}

} // namespace

std::vector<LibraryCollection>
AppCollectionStorage::read_linked_collection_headers(const std::filesystem::path &workspace_folder,
                                                     LoadProblems &problems) {
  std::vector<LibraryCollection> out;
  for (const LinkedCollection &link : read_linked_collections(workspace_folder, problems)) {
    const fs::path root_file = fs::path(link.path) / "opencollection.yml";
    std::optional<yaml::YamlNode> doc;
    if (auto text = opencollection::read_utf8_file(root_file))
      if (auto parsed = yaml::parse_yaml_document(*text))
        doc = std::move(*parsed);
    if (!doc) {
      out.push_back(linked_collection_label(link));
      continue;
    }
    // Only the name is read here; the full read that follows brings the variables with their
    // secrets and reports a file that does not parse, which shows as the placeholder till then.
    LibraryCollection c;
    c.id = link.id;
    c.linked_path = link.path;
    c.name = linked_folder_name(link.path);
    if (const auto *info = doc->is_mapping() ? doc->find("info") : nullptr;
        info && info->is_mapping())
      if (const auto *name = info->find("name"); name && name->is_string() && !is_blank(name->text))
        c.name = name->text;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<LibraryCollection>
AppCollectionStorage::load_collections(const std::filesystem::path &collections_folder,
                                       const SecretOverlays &overlays, LoadProblems &problems) {
  auto scan = storage::load_collections(collections_folder, overlays, problems);
  remember({{}, scan.unread_folders});
  return std::move(scan.collections);
}

std::vector<LibraryCollection>
AppCollectionStorage::load_linked_collections(const std::filesystem::path &workspace_folder,
                                              const SecretOverlays &overlays,
                                              LoadProblems &problems) {
  const std::size_t before = problems.size();
  auto out = storage::load_linked_collections(workspace_folder, overlays, problems);
  // The render keys come once the collections are installed (`note_linked_collection_read`),
  // from the library itself rather than a copy.
  for (const auto &c : out)
    if (!c.placeholder && !c.linked_path.empty())
      retake_linked_baseline_soon(c.linked_path, !locked_out());
  // A refused workspace.json loses the links: its bytes are kept aside before a save.
  for (std::size_t i = before; i < problems.size(); ++i)
    if (fs::path(problems[i].path) == workspace_folder / "workspace.json")
      remember({{workspace_folder / "workspace.json"}, {}});
  return out;
}

bool AppCollectionStorage::migrate_to_linked_folder(SelvorApp &app,
                                                    const std::string &collection_id) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (locked_out())
    return false;
  if (!install_linked_collection(app, root, collection_id))
    return false;
  std::set<std::string> kept;
  {
    std::lock_guard lock(mutex_);
    if (!kept_.erase(collection_id))
      return true;
    kept = kept_;
  }
  write_kept(kept);
  return true;
}

void AppCollectionStorage::keep_in_workspace(const std::string &collection_id) {
  std::set<std::string> kept;
  {
    std::lock_guard lock(mutex_);
    if (!kept_.insert(collection_id).second || locked_out_)
      return;
    kept = kept_;
  }
  write_kept(kept);
}

bool AppCollectionStorage::kept_in_workspace(const std::string &collection_id) const {
  std::lock_guard lock(mutex_);
  return kept_.contains(collection_id);
}

void AppCollectionStorage::write_kept(const std::set<std::string> &kept) {
  fs::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (root.empty())
    return;
  std::string text;
  for (const auto &id : kept)
    text += id + "\n";
  (void)writer().queue_managed_file(kept_in_workspace_path(root), std::move(text));
}

void AppCollectionStorage::sync_linked_watcher(SelvorApp &app) {
  watch_linked_folders(app.collections());
}

platform::FileWatcher::Callback AppCollectionStorage::change_handler() {
  // Changes reach the main thread by collection, with the files that changed; an overflow of
  // the kernel's queue means every collection may have changed.
  return [roots = roots_, weak = std::weak_ptr<OutcomeSink>(sink_)](
             const std::vector<platform::FileChange> &changes) {
    std::map<std::string, std::vector<fs::path>> files;
    {
      std::lock_guard lock(roots->mutex);
      for (const auto &change : changes) {
        if (change.kind == platform::FileChange::Kind::overflow) {
          for (const auto &[folder, link] : roots->roots)
            files[link.first].push_back(fs::path());
          continue;
        }
        // The innermost linked folder holds the file; it is named the way the collection
        // names its folder, as the files the saves write are.
        const std::pair<std::string, fs::path> *owner = nullptr;
        fs::path base;
        for (const auto &[folder, link] : roots->roots)
          if (is_below(change.path, folder) && folder.native().size() >= base.native().size()) {
            owner = &link;
            base = folder;
          }
        if (owner)
          files[owner->first].push_back(owner->second / change.path.lexically_relative(base));
      }
    }
    auto sink = weak.lock();
    if (!sink || files.empty())
      return;
    RunOnApp run;
    {
      std::lock_guard lock(sink->mutex);
      run = sink->run;
    }
    if (!run)
      return;
    for (auto &[id, paths] : files) {
      std::erase(paths, fs::path());
      const bool everything = paths.empty();
      run([id, paths = std::move(paths), everything](SelvorApp &app) {
        note_linked_changes(app, id, everything ? std::vector<fs::path>{} : paths);
      });
    }
  };
}

void AppCollectionStorage::watch_linked_folders(const std::vector<LibraryCollection> &collections) {
  // A folder that is not there (yet) is watched by the name the collection gives it.
  std::map<fs::path, std::pair<std::string, fs::path>> wanted;
  for (const auto &c : collections) {
    if (c.linked_path.empty())
      continue;
    std::error_code ec;
    fs::path folder = fs::canonical(c.linked_path, ec);
    if (ec)
      folder = fs::absolute(c.linked_path, ec).lexically_normal();
    wanted.emplace(folder, std::pair(c.id, fs::path(c.linked_path)));
  }
  std::vector<fs::path> added, gone, all;
  for (const auto &[folder, id] : wanted)
    all.push_back(folder);
  bool failed = false;
  {
    std::lock_guard lock(roots_->mutex);
    failed = roots_->failed;
    if (wanted != roots_->roots) {
      for (const auto &[folder, id] : wanted)
        if (!roots_->roots.contains(folder))
          added.push_back(folder);
      for (const auto &[folder, id] : roots_->roots)
        if (!wanted.contains(folder))
          gone.push_back(folder);
      roots_->roots = std::move(wanted);
    }
  }
  if (!watcher_ && !failed && !all.empty()) {
    auto created = platform::FileWatcher::create(change_handler());
    if (created) {
      watcher_ = std::move(*created);
      added = all;
      gone.clear();
    } else {
      std::fprintf(stderr, "linked watcher: could not start: %s\n",
                   created.error().message.c_str());
      std::lock_guard lock(roots_->mutex);
      roots_->failed = failed = true;
    }
  }
  // A folder the kernel refuses to watch prints nothing: the watcher falls back to polling,
  // and the poll takes its fast pace for as long as that lasts.
  if (watcher_) {
    for (const auto &folder : gone)
      watcher_->unwatch(folder);
    for (const auto &folder : added)
      watcher_->watch(folder, true);
  }
  if (!poll_ && !all.empty()) {
    poll_ = std::make_unique<LinkedFolderPoll>(change_handler());
    poll_->set_active(window_active_);
  }
  if (poll_)
    poll_->set_folders(std::move(all), failed || (watcher_ && watcher_->polling()));
}

std::optional<LibraryCollection>
AppCollectionStorage::read_linked_collection(const std::string &collection_id,
                                             const std::string &folder, LoadProblems &problems) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (!fs::is_regular_file(fs::path(folder) / "opencollection.yml")) {
    problems.push_back({folder, "missing opencollection.yml"});
    return std::nullopt;
  }
  SecretOverlayMaps overlays;
  if (!root.empty())
    overlays = storage::read_secret_overlays(root, problems);
  const std::uint64_t read_after = writer().trees_written();
  auto read = load_linked_collection({collection_id, folder}, overlays, problems);
  if (read) {
    remember_linked_folder(folder, true);
    seed_render_keys(*read, read_after);
  }
  return read;
}

bool AppCollectionStorage::save_pending() {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  return !root.empty() && writer().has_pending_tree_save(root);
}

std::optional<std::string>
AppCollectionStorage::keep_response(std::shared_ptr<const ResponseRecord> response) {
  if (locked_out() || !response)
    return std::nullopt;
  auto stored = response_to_store(*response);
  std::string id = stored.response.id;
  std::lock_guard lock(mutex_);
  responses_.push_back(std::move(stored));
  return id;
}

std::optional<ResponseRecord>
AppCollectionStorage::load_stored_response(const std::string &response_id) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
    // Not written yet: the one in memory.
    for (const auto &pending : responses_)
      if (pending.response.id == response_id) {
        ResponseRecord r;
        r.status = pending.response.status;
        r.status_text = pending.response.status_text;
        r.ok = pending.response.ok;
        r.error = pending.response.error;
        r.duration_ms = pending.response.duration_ms;
        r.size_bytes = pending.response.size_bytes;
        r.headers = pending.response.headers;
        r.test_results = pending.response.test_results;
        if (pending.body)
          take_received_bytes(r, *pending.body, is_image_media_type(r.headers));
        return r;
      }
  }
  if (root.empty())
    return std::nullopt;
  return storage::load_stored_response(root, response_id);
}

std::optional<LastResponseMark>
AppCollectionStorage::load_stored_response_mark(const std::string &response_id) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
    for (const auto &pending : responses_)
      if (pending.response.id == response_id)
        return LastResponseMark{pending.response.error.has_value(), pending.response.status};
  }
  if (root.empty())
    return std::nullopt;
  return storage::load_stored_response_mark(root, response_id);
}

void AppCollectionStorage::attach_main_thread(const RunOnApp &run) {
  if (auto message = locked_out(); message && run)
    run([message = *message](SelvorApp &app) { set_status(app, message, true); });
  std::lock_guard lock(sink_->mutex);
  sink_->run = run;
}

// A save during the start-up scan runs at once rather than after it: the writer leaves the
// collections not read yet as they are on disk, so an edit never waits in memory for the scan.
void AppCollectionStorage::save_profile_tree(SelvorApp &app) { (void)queue_tree_save(app); }

CollectionStorageServices::AwaitedSave
AppCollectionStorage::save_profile_tree_awaited(SelvorApp &app) {
  // Counted before the save is queued: its outcome may come before this returns.
  sink_->awaited.fetch_add(1);
  if (auto generation = queue_tree_save(app))
    return {AwaitedSave::State::queued, *generation};
  sink_->awaited.fetch_sub(1);
  return {AwaitedSave::State::refused, 0};
}

std::optional<std::uint64_t> AppCollectionStorage::queue_tree_save(SelvorApp &app) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (root.empty()) {
    set_status(app, "Could not save: no data folder", true);
    return std::nullopt;
  }
  if (auto message = locked_out()) {
    set_status(app, *message, true);
    return std::nullopt;
  }
  persistence::ProfileTreeSnapshot snapshot = profile_tree_snapshot(app);
  {
    // The save's edits since the one before, when every write since was told its node; the
    // log then starts again from this snapshot.
    auto &log = app.library_edits;
    const bool known = log.since != 0 && log.library_at == app.library.get() &&
                       log.generation == app.library_generation;
    snapshot.edits = persistence::LibraryEdits{known ? log.since : 0, app.library_generation,
                                               known ? std::move(log.ids) : decltype(log.ids){}};
    log = {app.library_generation, app.library_generation, app.library.get(), {}};
  }
  // A folder linked since the last read counts as it is on disk now, and is watched.
  for (const auto &c : snapshot.collections)
    if (!c.linked_path.empty() && !c.placeholder && !c.header_only)
      remember_linked_folder(c.linked_path, false);
  watch_linked_folders(snapshot.collections);
  {
    // A response is carried until its document is on disk, or no entry or tab names it any more.
    std::set<std::string> named;
    for (const auto *list : {&app.history, &app.favorites})
      for (const auto &item : *list)
        if (item.response_id)
          named.insert(*item.response_id);
    for (const auto &tab : app.shell.tabs.request_tabs)
      if (tab.response_id)
        named.insert(*tab.response_id);
    std::lock_guard lock(mutex_);
    std::erase_if(responses_, [&](const persistence::ResponseToStore &r) {
      std::error_code ec;
      return !named.contains(r.response.id) ||
             fs::exists(persistence::response_document_path(root, r.response.id), ec);
    });
    snapshot.responses = responses_;
  }
  const UnreadPaths unread = unread_paths();
  snapshot.unreadable_files = unread.files;
  snapshot.kept_folders = unread.folders;
  std::uint64_t generation = 0;
  if (!writer().queue_profile_tree(root, std::move(snapshot), workspace_names(app), baseline_,
                                   &generation)) {
    set_status(app, "Could not save: the storage writer has stopped", true);
    return std::nullopt;
  }
  ++revision_;
  return generation;
}

std::uint64_t AppCollectionStorage::data_revision() const { return revision_.load(); }

void AppCollectionStorage::set_window_active(bool active) {
  if (window_active_ == active)
    return;
  window_active_ = active;
  if (poll_)
    poll_->set_active(active);
}

bool AppCollectionStorage::linked_watch_reliable() const {
  {
    std::lock_guard lock(roots_->mutex);
    if (roots_->failed)
      return false;
  }
  return watcher_ && !watcher_->polling();
}

void AppCollectionStorage::flush_storage_writer() { writer().flush(); }

std::optional<std::string> AppCollectionStorage::move_linked_directory(const fs::path &from,
                                                                       const fs::path &to) {
  // A save queued before the move writes where the folder was.
  writer().flush();
  return storage::move_linked_directory(*baseline_, from, to);
}

bool AppCollectionStorage::queue_file_save(const fs::path &path, std::string bytes) {
  return writer().queue_managed_file(path, std::move(bytes));
}

bool AppCollectionStorage::reload_workspace(const std::string &workspace_id, ProfileTree &out,
                                            LoadProblems &problems) {
  std::filesystem::path root;
  {
    std::lock_guard lock(mutex_);
    root = data_folder_;
  }
  if (root.empty())
    return false;
  out = ProfileTree{};
  out.active_workspace_id = workspace_id;
  UnreadPaths unread;
  const std::uint64_t read_after = writer().trees_written();
  auto overlays = load_workspace_tree(root, workspace_id, true, out, problems, unread);
  for (const auto &c : out.collections)
    if (!c.placeholder && !c.linked_path.empty())
      seed_render_keys(c, read_after);
  read_session_document(root, workspace_id, overlays, out, problems, unread);
  validate_session_choices(out);
  restore_collection_environments(out.collections, out.session.collection_environment_ids);
  remember(unread);
  return true;
}

} // namespace selvor::storage
