#pragma once

#include "app/services/load_problems.h"
#include "core/profile_tree.h"
#include "core/storage/tree_read/secret_overlays.h"
#include "domain/records/library_collection.h"
#include "domain/response/last_response_mark.h"
#include "domain/response/response_record.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// The machine-local overlays: secret request fields, secret variable values, local paths.
using SecretOverlays = storage::SecretOverlayMaps;

// What the application core needs of the collection storage. The loads may run on any thread;
// the rest runs on the main thread.
class CollectionStorageServices {
public:
  virtual ~CollectionStorageServices() = default;

  // The profile, settings, window layout, workspaces, active workspace data and session;
  // collections deferred. Traces "profile manifest read", "overlays read", "snapshots loaded",
  // "workspace loaded", "session loaded". Unreadable documents are problems and defaults.
  virtual ProfileTree load_profile_tree(const std::filesystem::path &data_folder,
                                        LoadProblems &problems) = 0;

  virtual SecretOverlays read_secret_overlays(const std::filesystem::path &data_folder,
                                              const std::string &workspace_id,
                                              LoadProblems &problems) = 0;
  virtual std::filesystem::path workspace_folder(const std::filesystem::path &data_folder,
                                                 const std::string &workspace_id) = 0;
  // Entries of a folder; a missing folder is empty and no problem.
  virtual std::vector<std::filesystem::path>
  list_collection_folders(const std::filesystem::path &folder, LoadProblems &problems) = 0;
  // The header of one collection folder from its opencollection.yml alone, secrets filled; none
  // when the file is missing (no problem) or unreadable (a problem).
  virtual std::optional<LibraryCollection>
  read_collection_header(const std::filesystem::path &collection_folder,
                         const SecretOverlays &overlays, LoadProblems &problems) = 0;
  virtual std::vector<LibraryCollection>
  read_linked_collection_headers(const std::filesystem::path &workspace_folder,
                                 LoadProblems &problems) = 0;
  // Full reads; traces "collections scanned" and "collections parsed".
  virtual std::vector<LibraryCollection>
  load_collections(const std::filesystem::path &collections_folder, const SecretOverlays &overlays,
                   LoadProblems &problems) = 0;
  virtual std::vector<LibraryCollection>
  load_linked_collections(const std::filesystem::path &workspace_folder,
                          const SecretOverlays &overlays, LoadProblems &problems) = 0;

  // One linked collection read back from its folder, secrets restored; what the storage knows
  // of the folder's files is taken afresh. None, and a problem, when the folder does not read.
  virtual std::optional<LibraryCollection> read_linked_collection(const std::string &collection_id,
                                                                  const std::string &folder,
                                                                  LoadProblems &problems) {
    (void)collection_id;
    problems.push_back({folder, "linked folders cannot be read back yet"});
    return std::nullopt;
  }
  // A collection just read from a folder the user opened, before it joins the library: its files
  // count as made from it, so that the saves after it write only what is edited.
  virtual void note_linked_collection_read(std::shared_ptr<const LibraryCollection> collection) {
    (void)collection;
  }
  // Whether a file or folder below a linked folder now differs from what this program last
  // read or wrote there.
  virtual bool linked_file_changed(const std::filesystem::path &path) {
    (void)path;
    return true;
  }
  // Moves a linked folder's directory whole, once every save queued before it is written, and
  // what is known of its files with it; the reason, as a sentence, when it cannot. A storage
  // that writes no files moves nothing.
  virtual std::optional<std::string> move_linked_directory(const std::filesystem::path &from,
                                                           const std::filesystem::path &to) {
    (void)from;
    (void)to;
    return std::nullopt;
  }
  // Whether a save is queued or being written.
  virtual bool save_pending() { return false; }
  // Raised by every save that is queued: the git panel reads the status again after it moves.
  virtual std::uint64_t data_revision() const { return 0; }
  // Every linked folder is watched by the kernel, none polled: outside changes arrive as they
  // happen.
  virtual bool linked_watch_reliable() const { return false; }
  // The window's activity, told every frame: the linked folders are polled only while the
  // window is the active one (the kernel's watch goes on regardless).
  virtual void set_window_active(bool active) { (void)active; }
  // Keeps a response for the saves to write until it is on disk; its stored id, which a
  // history entry names. None where responses are not kept. The record is shared, not copied:
  // nobody may change it afterwards.
  // By value: the writer keeps it. NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual std::optional<std::string> keep_response(std::shared_ptr<const ResponseRecord> response) {
    (void)response;
    return std::nullopt;
  }
  std::optional<std::string> keep_response(const ResponseRecord &response) {
    return keep_response(std::make_shared<const ResponseRecord>(response));
  }
  // A response kept before, read back from the data folder.
  virtual std::optional<ResponseRecord> load_stored_response(const std::string &response_id) {
    (void)response_id;
    return std::nullopt;
  }
  // How a kept response ended, without reading its body.
  virtual std::optional<LastResponseMark>
  load_stored_response_mark(const std::string &response_id) {
    (void)response_id;
    return std::nullopt;
  }

  // Writes a collection kept inside the profile out to its own linked folder.
  virtual bool migrate_to_linked_folder(SelvorApp &app, const std::string &collection_id) = 0;
  // A collection the user unlinked stays in the workspace: the start's move of collections
  // kept in the profile passes it by until it is given a folder again.
  virtual void keep_in_workspace(const std::string &collection_id) { (void)collection_id; }
  virtual bool kept_in_workspace(const std::string &collection_id) const {
    (void)collection_id;
    return false;
  }
  virtual void sync_linked_watcher(SelvorApp &app) = 0;
  // Snapshots the persistent state and queues it for the writer thread; returns at once.
  virtual void save_profile_tree(SelvorApp &app) = 0;
  // A save whose outcome the caller waits for (a tab is clean only once its text is on disk).
  struct AwaitedSave {
    enum class State : std::uint8_t {
      done,    // no outcome follows: the storage writes no files
      queued,  // `generation` is the count `shell::take_tree_save_result` is later given
      refused, // nothing was queued; the status says why
    };
    State state = State::done;
    std::uint64_t generation = 0;
  };
  virtual AwaitedSave save_profile_tree_awaited(SelvorApp &app) {
    save_profile_tree(app);
    return {};
  }
  // Blocks until every job queued before the call is written. Any thread.
  virtual void flush_storage_writer() = 0;
  // Queues one machine-local file for the writer thread, which replaces it atomically in order
  // with the other saves and reports a failure on the status line; false when the writer is
  // gone and the bytes were dropped.
  virtual bool queue_file_save(const std::filesystem::path &path, std::string bytes) = 0;
  // Reads one workspace's data (collections, environments, session) from the data folder for
  // a switch; false when it cannot be read at all. Any thread.
  virtual bool reload_workspace(const std::string &workspace_id, ProfileTree &out,
                                LoadProblems &problems) = 0;
  // How the writer thread's outcomes reach the root object: `run` calls its argument on the
  // main thread with the live root object. Until it is given, failures go to stderr only.
  using RunOnApp = std::function<void(std::function<void(SelvorApp &)>)>;
  virtual void attach_main_thread(const RunOnApp &run) { (void)run; }
};

} // namespace selvor
