#pragma once

#include "app/services/collection_storage_services.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/persistence/profile_tree_snapshot.h"
#include "platform/file_watcher.h"
#include "platform/instance_lock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace selvor::storage {

class StorageWriter;
struct LinkedBaseline;
class LinkedFolderPoll;

// The collection storage of the application: reads the data folder and hands every save to
// the writer thread. Remembers which files and folders its reads found broken, so that no save
// replaces or sweeps them without keeping their bytes.
class AppCollectionStorage final : public CollectionStorageServices {
public:
  // Saves go to the data folder the profile was last loaded from; the writer is the process's
  // unless one is given.
  explicit AppCollectionStorage(StorageWriter *writer = nullptr);
  ~AppCollectionStorage() override;

  ProfileTree load_profile_tree(const std::filesystem::path &data_folder,
                                LoadProblems &problems) override;
  SecretOverlays read_secret_overlays(const std::filesystem::path &data_folder,
                                      const std::string &workspace_id,
                                      LoadProblems &problems) override;
  std::filesystem::path workspace_folder(const std::filesystem::path &data_folder,
                                         const std::string &workspace_id) override;
  std::vector<std::filesystem::path> list_collection_folders(const std::filesystem::path &folder,
                                                             LoadProblems &problems) override;
  std::optional<LibraryCollection>
  read_collection_header(const std::filesystem::path &collection_folder,
                         const SecretOverlays &overlays, LoadProblems &problems) override;
  std::vector<LibraryCollection>
  read_linked_collection_headers(const std::filesystem::path &workspace_folder,
                                 LoadProblems &problems) override;
  std::vector<LibraryCollection> load_collections(const std::filesystem::path &collections_folder,
                                                  const SecretOverlays &overlays,
                                                  LoadProblems &problems) override;
  std::vector<LibraryCollection>
  load_linked_collections(const std::filesystem::path &workspace_folder,
                          const SecretOverlays &overlays, LoadProblems &problems) override;
  bool migrate_to_linked_folder(SelvorApp &app, const std::string &collection_id) override;
  void keep_in_workspace(const std::string &collection_id) override;
  bool kept_in_workspace(const std::string &collection_id) const override;
  void sync_linked_watcher(SelvorApp &app) override;
  std::optional<LibraryCollection> read_linked_collection(const std::string &collection_id,
                                                          const std::string &folder,
                                                          LoadProblems &problems) override;
  void note_linked_collection_read(std::shared_ptr<const LibraryCollection> collection) override;
  bool linked_file_changed(const std::filesystem::path &path) override;
  std::optional<std::string> move_linked_directory(const std::filesystem::path &from,
                                                   const std::filesystem::path &to) override;
  bool save_pending() override;
  std::uint64_t data_revision() const override;
  bool linked_watch_reliable() const override;
  void set_window_active(bool active) override;
  using CollectionStorageServices::keep_response;
  std::optional<std::string> keep_response(std::shared_ptr<const ResponseRecord> response) override;
  std::optional<ResponseRecord> load_stored_response(const std::string &response_id) override;
  std::optional<LastResponseMark>
  load_stored_response_mark(const std::string &response_id) override;
  void save_profile_tree(SelvorApp &app) override;
  AwaitedSave save_profile_tree_awaited(SelvorApp &app) override;
  void flush_storage_writer() override;
  bool queue_file_save(const std::filesystem::path &path, std::string bytes) override;
  bool reload_workspace(const std::string &workspace_id, ProfileTree &out,
                        LoadProblems &problems) override;
  void attach_main_thread(const RunOnApp &run) override;

  // What the next save keeps: the broken files to set aside and the folders to leave alone.
  UnreadPaths unread_paths() const;
  // Set when another running program holds the data folder: this one then saves nothing.
  std::optional<std::string> locked_out() const;

private:
  void remember(const UnreadPaths &paths);
  // Queues a tree save; its count, or none when nothing was queued (the status says why).
  std::optional<std::uint64_t> queue_tree_save(SelvorApp &app);
  void lock_data_folder(const std::filesystem::path &data_folder);
  // Takes what is on disk in a linked folder as what this program knows of it: once, or
  // `again` after the folder was read back.
  void remember_linked_folder(const std::filesystem::path &folder, bool again = true);
  // Takes a linked folder just read (again) as what this program knows of it, on the writer
  // thread, ahead of any save queued after this; with `sweep`, first its stale temporary files
  // (once per folder).
  void retake_linked_baseline_soon(const std::filesystem::path &folder, bool sweep);
  // The writer takes a linked collection just read as what its request files were made from.
  void seed_render_keys(const LibraryCollection &read, std::uint64_t read_after);
  StorageWriter &writer();
  // Removes the temporary files that writers killed mid-save left in the folder and below it;
  // once per folder.
  void sweep_temp_files(const std::filesystem::path &folder);

  std::filesystem::path data_folder_;
  StorageWriter *writer_ = nullptr;
  mutable std::mutex mutex_;
  UnreadPaths unread_;
  std::optional<platform::InstanceLock> lock_;
  std::filesystem::path locked_folder_;
  std::optional<std::string> locked_out_;
  std::set<std::filesystem::path> swept_;
  // The collections unlinked into the workspace, as local/kept-in-workspace lists them.
  std::set<std::string> kept_;
  void write_kept(const std::set<std::string> &kept);
  // Responses every save carries until their document is on disk.
  std::vector<persistence::ResponseToStore> responses_;
  struct OutcomeSink;
  std::shared_ptr<OutcomeSink> sink_;
  std::shared_ptr<LinkedBaseline> baseline_;
  // The linked folders being watched, by the id of their collection.
  struct WatchedRoots;
  std::shared_ptr<WatchedRoots> roots_;
  void watch_linked_folders(const std::vector<LibraryCollection> &collections);
  platform::FileWatcher::Callback change_handler();
  // Last: their threads stop before anything they call into goes.
  std::unique_ptr<LinkedFolderPoll> poll_;
  std::unique_ptr<platform::FileWatcher> watcher_;
  std::atomic<std::uint64_t> revision_{0};
  bool window_active_ = true;
};

} // namespace selvor::storage
