#pragma once

#include "core/storage/own_write_marks.h"
#include "domain/persistence/profile_tree_snapshot.h"
#include "domain/persistence/save_memo.h"
#include "domain/persistence/tree_write_plan.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace selvor::storage {

// What became of one written job, reported on the writer thread.
struct StorageOutcome {
  enum class Kind { profile_tree, managed_file };
  Kind kind = Kind::profile_tree;
  std::uint64_t generation = 0;
  std::filesystem::path path;
  // The first failure; none means everything of the job is on disk.
  std::optional<std::string> error;
  std::size_t files_written = 0;
  std::size_t files_deleted = 0;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> set_aside;
  // What went to the desktop's trash.
  std::vector<std::filesystem::path> trashed;
  // Files a sweep left alone because the system did not write them.
  std::vector<std::filesystem::path> kept;
  // Files of linked folders this save wrote or found unchanged, with the SHA-256 of their bytes:
  // what the folder watcher compares a change against.
  std::vector<std::pair<std::filesystem::path, std::string>> linked_written;
  // Files of linked folders this save deleted.
  std::vector<std::filesystem::path> linked_deleted;
  // Files of linked folders that changed outside since they were read: left as they are.
  std::vector<std::filesystem::path> changed_outside;
  // Files of linked folders the edit could not be merged into, with the reason.
  std::vector<std::pair<std::filesystem::path, std::string>> not_written;
  // The requests among them, by collection id and request id.
  std::vector<std::pair<std::string, std::string>> refused_requests;
};

// The one line a status shows for an outcome: an error names the failure, a file set aside
// names its copy, a file left alone because it changed on disk is named, and "Saved" only
// follows a save that is on disk.
struct StorageStatus {
  std::string message;
  bool is_error = false;
};
StorageStatus storage_status(const StorageOutcome &outcome);

// The storage queue and its writer thread "selvor-storage": jobs are handled strictly in
// order; consecutive tree saves of one root are merged into the newest; a file or tree is
// never overwritten by a job older than the last one written to it.
class StorageWriter {
public:
  StorageWriter();
  ~StorageWriter();
  StorageWriter(const StorageWriter &) = delete;
  StorageWriter &operator=(const StorageWriter &) = delete;

  // Each returns false when the writer is gone and the job was dropped.
  // With a baseline, the save's view of the linked folders is that baseline's when it is
  // written (its pending folders read first), and what it writes is recorded there. With
  // `generation`, it is given the count the save's outcome carries (that of the newest save
  // written with it, when several are merged).
  bool queue_profile_tree(const std::filesystem::path &root,
                          persistence::ProfileTreeSnapshot snapshot,
                          std::vector<persistence::WorkspaceName> workspaces,
                          std::shared_ptr<LinkedBaseline> baseline = nullptr,
                          std::uint64_t *generation = nullptr);
  bool queue_managed_file(std::filesystem::path path, std::string bytes);
  bool queue_task(std::function<void()> task);
  // How many tree saves are fully written: taken before reading a linked folder.
  std::uint64_t trees_written() const { return trees_written_.load(); }
  // A linked collection as read from its folder, the read begun when `trees_written()` gave
  // `read_after`: its request files count as made from what was read, so the next save
  // renders only those changed since; a file written by a save not finished before the read
  // keeps that save's key.
  bool seed_render_keys(std::filesystem::path root, LibraryCollection collection,
                        std::uint64_t read_after);
  // The same for a collection read where it is kept; it must not change while shared.
  bool seed_render_keys(std::filesystem::path root,
                        std::shared_ptr<const LibraryCollection> collection,
                        std::uint64_t read_after);
  // Returns once every job queued before it has been handled, or at once when the writer is
  // gone.
  void flush();

  bool has_pending_tree_save(const std::filesystem::path &root) const;
  // Called on the writer thread after each written or failed job.
  void set_outcome_handler(std::function<void(const StorageOutcome &)> handler);

private:
  struct ProfileTreeJob {
    std::filesystem::path root;
    persistence::ProfileTreeSnapshot snapshot;
    std::vector<persistence::WorkspaceName> workspaces;
    std::uint64_t generation = 0;
    std::shared_ptr<LinkedBaseline> baseline;
  };
  struct ManagedFileJob {
    std::filesystem::path path;
    std::string bytes;
    std::uint64_t generation = 0;
  };
  struct RunJob {
    std::function<void()> task;
  };
  struct FlushJob {
    std::shared_ptr<std::promise<void>> reply;
  };
  using Job = std::variant<ProfileTreeJob, ManagedFileJob, RunJob, FlushJob>;

  bool send(Job job);
  std::optional<Job> take(bool wait);
  void loop();
  void handle_tree(ProfileTreeJob job);
  void handle_file(const ManagedFileJob &job);
  void finish_pending(const std::filesystem::path &root);
  void report(const StorageOutcome &outcome);

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool closed_ = false;
  bool alive_ = true;
  std::map<std::filesystem::path, int> pending_tree_saves_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> trees_written_{0};
  std::function<void(const StorageOutcome &)> on_outcome_;

  // Writer-thread state.
  std::map<std::filesystem::path, std::uint64_t> last_written_;
  std::optional<Job> lookahead_;
  // The tree save being written, for the outcome of one that throws.
  std::uint64_t handling_tree_ = 0;
  std::set<std::filesystem::path> aside_done_;
  // Linked folders whose temporary files of killed writers this process has removed.
  std::set<std::filesystem::path> swept_;
  // By data folder: what each request file was last written from.
  std::map<std::filesystem::path, persistence::RenderKeys> rendered_;
  // By data folder: what the profile's own collections were last saved from.
  std::map<std::filesystem::path, persistence::SaveMemo> memos_;
  // By data folder: the count of the tree save that last wrote each file.
  std::map<std::filesystem::path, std::map<std::string, std::uint64_t>> written_by_;

  std::thread thread_;
};

// The process-wide writer, started on first use and alive until the process ends.
StorageWriter &storage_writer();

} // namespace selvor::storage
