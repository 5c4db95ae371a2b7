#include "core/storage/storage_writer.h"

#include "base/read_file.h"
#include "core/storage/apply_plan.h"
#include "domain/crypto/digest.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/profile_tree_writer.h"
#include "platform/atomic_file.h"
#include "platform/thread_name.h"
#include "platform/thread_priority.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> file_bytes(const fs::path &path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)))
    return std::nullopt;
  return whole_file_if_readable(path);
}

bool below(const fs::path &path, const fs::path &folder) {
  const auto inside = (folder / "").native();
  return path.native().starts_with(inside);
}

// Files of linked folders that another program changed since this one read or wrote them are
// left alone: the folder watch reads them back, and the user decides what wins. The baseline is
// taken as it stands, with the writes of every save before this one. Returns them.
std::vector<fs::path> keep_outside_changes(persistence::TreeWritePlan &plan, const fs::path &root,
                                           LinkedBaseline *baseline) {
  std::vector<fs::path> kept;
  if (!baseline)
    return kept;
  std::vector<fs::path> known;
  {
    std::lock_guard lock(baseline->mutex);
    known.assign(baseline->known.begin(), baseline->known.end());
  }
  if (known.empty())
    return kept;
  auto guarded = [&](const fs::path &path) {
    if (below(path, root))
      return false;
    for (const auto &folder : known)
      if (below(path, folder))
        return true;
    return false;
  };
  auto changed_outside = [&](const fs::path &path, const std::optional<std::string> &now) {
    std::optional<std::string> known;
    {
      std::lock_guard lock(baseline->mutex);
      if (auto at = baseline->hashes.find(path.native()); at != baseline->hashes.end())
        known = at->second;
    }
    if (!known)
      return now.has_value();
    return !now || crypto::sha256_hex(*now) != *known;
  };
  for (auto it = plan.writes.begin(); it != plan.writes.end();) {
    if (guarded(it->first)) {
      const auto now = file_bytes(it->first);
      if (now != it->second && changed_outside(it->first, now)) {
        kept.push_back(it->first);
        it = plan.writes.erase(it);
        continue;
      }
    }
    ++it;
  }
  std::erase_if(plan.deletes, [&](const fs::path &path) {
    if (!guarded(path) || !changed_outside(path, file_bytes(path)))
      return false;
    kept.push_back(path);
    return true;
  });
  return kept;
}

// The levels holding files a save left alone are not as the memo says: the next save renders
// them again, and the levels above them.
void forget_levels_of(persistence::SaveMemo &memo, const std::vector<fs::path> &paths) {
  if (paths.empty())
    return;
  memo.generation = 0;
  std::set<std::string, std::less<>> files, dirs;
  for (const auto &path : paths) {
    files.insert(path.native());
    dirs.insert(path.parent_path().native());
  }
  std::erase_if(memo.levels, [&](const auto &level) {
    if (dirs.contains(level.first))
      return true;
    for (const auto &child : level.second.children)
      if (const auto *request = std::get_if<persistence::RequestMemo>(&child))
        if (files.contains(request->path))
          return true;
    return false;
  });
}

// The collections read are let go: no request of the memo is told by its address any more.
void release_reads(persistence::SaveMemo &memo) {
  if (memo.read_from.empty())
    return;
  memo.read_from.clear();
  for (auto &[dir, level] : memo.levels)
    for (auto &child : level.children)
      if (auto *request = std::get_if<persistence::RequestMemo>(&child))
        request->read = nullptr;
}

} // namespace

StorageStatus storage_status(const StorageOutcome &outcome) {
  if (outcome.error)
    return {"Could not save: " + *outcome.error, true};
  // An edit that did not reach its file is a failure, whatever else was written.
  if (!outcome.not_written.empty()) {
    std::string message;
    for (const auto &[file, reason] : outcome.not_written)
      message += (message.empty() ? "Could not save " : "; could not save ") + file.string() +
                 ": " + reason;
    return {std::move(message), true};
  }
  std::string message = "Saved";
  for (const auto &[file, copy] : outcome.set_aside)
    message += "; the unreadable " + file.string() + " was kept as " + copy.string();
  for (const auto &file : outcome.changed_outside)
    message += "; " + file.string() + " changed on disk and was not written over";
  for (const auto &path : outcome.trashed)
    message += "; " + path.string() + " went to the Trash";
  return {std::move(message), false};
}

StorageWriter::StorageWriter() {
  thread_ = std::thread([this] {
    platform::set_current_thread_name("selvor-storage");
    // Saves are background work: hashing and compressing a large kept response must not take
    // cores from formatting that response for the view. The writer still runs whenever a
    // core is free, and a flush waits for it as before.
    platform::lower_current_thread_priority();
    loop();
  });
}

StorageWriter::~StorageWriter() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

bool StorageWriter::send(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (!alive_ || closed_)
      return false;
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

bool StorageWriter::queue_profile_tree(const fs::path &root,
                                       persistence::ProfileTreeSnapshot snapshot,
                                       std::vector<persistence::WorkspaceName> workspaces,
                                       std::shared_ptr<LinkedBaseline> baseline,
                                       std::uint64_t *generation_out) {
  const std::uint64_t generation = ++generation_;
  if (generation_out)
    *generation_out = generation;
  {
    std::lock_guard lock(mutex_);
    ++pending_tree_saves_[root];
  }
  if (send(ProfileTreeJob{root, std::move(snapshot), std::move(workspaces), generation,
                          std::move(baseline)}))
    return true;
  finish_pending(root);
  std::fputs("Selvor storage writer stopped before accepting a save\n", stderr);
  return false;
}

bool StorageWriter::queue_managed_file(fs::path path, std::string bytes) {
  if (send(ManagedFileJob{std::move(path), std::move(bytes), ++generation_}))
    return true;
  std::fputs("Selvor storage writer stopped before accepting a save\n", stderr);
  return false;
}

bool StorageWriter::queue_task(std::function<void()> task) {
  if (send(RunJob{std::move(task)}))
    return true;
  std::fputs("Selvor storage writer stopped before accepting a job\n", stderr);
  return false;
}

bool StorageWriter::seed_render_keys(fs::path root, LibraryCollection collection,
                                     std::uint64_t read_after) {
  return seed_render_keys(std::move(root),
                          std::make_shared<const LibraryCollection>(std::move(collection)),
                          read_after);
}

bool StorageWriter::seed_render_keys(fs::path root, std::shared_ptr<const LibraryCollection> shared,
                                     std::uint64_t read_after) {
  return queue_task([this, root = std::move(root), shared = std::move(shared), read_after] {
    auto &rendered = rendered_[root];
    const auto &written_by = written_by_[root];
    // Written while or after the folder was read: what was read may not be on disk.
    auto written_since = [&](const std::string &path) {
      auto at = written_by.find(path);
      return at != written_by.end() && at->second > read_after;
    };
    persistence::SaveMemo read;
    for (auto &[path, key] : persistence::linked_render_keys(*shared, &read))
      if (!written_since(path))
        rendered.insert_or_assign(path, key);
    auto &memo = memos_[root];
    std::set<std::string, std::less<>> taken;
    for (auto &[dir, level] : read.levels) {
      bool fresh = !written_since((fs::path(dir) / "folder.yml").native());
      for (const auto &child : level.children)
        if (const auto *request = std::get_if<persistence::RequestMemo>(&child))
          fresh = fresh && !written_since(request->path);
      if (fresh) {
        memo.levels.insert_or_assign(dir, std::move(level));
        taken.insert(dir);
      }
    }
    // Where the nodes of the levels taken were read, for a save told its edits.
    for (auto &[id, dir] : read.level_of)
      if (taken.contains(dir))
        memo.level_of.insert_or_assign(id, std::move(dir));
    // The levels are now as read, not as the last save's snapshot.
    memo.generation = 0;
    memo.read_from.push_back(shared);
  });
}

void StorageWriter::flush() {
  auto reply = std::make_shared<std::promise<void>>();
  auto done = reply->get_future();
  if (!send(FlushJob{std::move(reply)}))
    return;
  done.wait();
}

bool StorageWriter::has_pending_tree_save(const fs::path &root) const {
  std::lock_guard lock(mutex_);
  return pending_tree_saves_.contains(root);
}

void StorageWriter::set_outcome_handler(std::function<void(const StorageOutcome &)> handler) {
  std::lock_guard lock(mutex_);
  on_outcome_ = std::move(handler);
}

void StorageWriter::finish_pending(const fs::path &root) {
  std::lock_guard lock(mutex_);
  auto at = pending_tree_saves_.find(root);
  if (at != pending_tree_saves_.end() && --at->second <= 0)
    pending_tree_saves_.erase(at);
}

void StorageWriter::report(const StorageOutcome &outcome) {
  std::function<void(const StorageOutcome &)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = on_outcome_;
  }
  if (handler)
    handler(outcome);
}

std::optional<StorageWriter::Job> StorageWriter::take(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait)
    ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
  if (queue_.empty())
    return std::nullopt;
  Job job = std::move(queue_.front());
  queue_.pop_front();
  return job;
}

void StorageWriter::loop() {
  while (true) {
    std::optional<Job> job;
    if (lookahead_) {
      job = std::move(lookahead_);
      lookahead_.reset();
    } else {
      job = take(true);
    }
    if (!job)
      break;
    try {
      if (auto *run = std::get_if<RunJob>(&*job)) {
        run->task();
      } else if (auto *flush = std::get_if<FlushJob>(&*job)) {
        flush->reply->set_value();
      } else if (auto *file = std::get_if<ManagedFileJob>(&*job)) {
        handle_file(*file);
      } else {
        handling_tree_ = std::get<ProfileTreeJob>(*job).generation;
        handle_tree(std::move(std::get<ProfileTreeJob>(*job)));
        handling_tree_ = 0;
      }
    } catch (const std::exception &e) {
      // One job failing must not stop the writer: later saves still get written.
      StorageOutcome outcome;
      outcome.generation = std::exchange(handling_tree_, 0);
      outcome.error = std::string("internal failure: ") + e.what();
      std::fprintf(stderr, "Selvor storage writer: %s\n", outcome.error->c_str());
      report(outcome);
    }
  }
  std::lock_guard lock(mutex_);
  alive_ = false;
  // Anyone still waiting for a flush is let go.
  for (auto &left : queue_)
    if (auto *flush = std::get_if<FlushJob>(&left))
      flush->reply->set_value();
  queue_.clear();
}

void StorageWriter::handle_file(const ManagedFileJob &job) {
  auto &last = last_written_[job.path];
  if (job.generation < last)
    return;
  last = job.generation;
  StorageOutcome outcome;
  outcome.kind = StorageOutcome::Kind::managed_file;
  outcome.generation = job.generation;
  outcome.path = job.path;
  if (auto ok = platform::write_file_atomically(job.path, job.bytes); !ok) {
    outcome.error = job.path.string() + ": " + ok.error().message;
    std::fprintf(stderr, "failed to write Selvor storage file %s: %s\n", job.path.c_str(),
                 ok.error().message.c_str());
  } else if (*ok == platform::WriteOutcome::written) {
    outcome.files_written = 1;
  }
  report(outcome);
}

void StorageWriter::handle_tree(ProfileTreeJob job) {
  // A burst of saves queued while the writer was busy is written once, with the newest.
  while (true) {
    auto next = take(false);
    if (!next)
      break;
    auto *tree = std::get_if<ProfileTreeJob>(&*next);
    if (!tree || tree->root != job.root || tree->generation < job.generation) {
      lookahead_ = std::move(next);
      break;
    }
    finish_pending(job.root);
    handling_tree_ = tree->generation;
    // The newest save's edits count from the oldest one merged into it.
    auto &older = job.snapshot.edits;
    auto &newer = tree->snapshot.edits;
    if (older && newer && newer->since == older->generation) {
      newer->since = older->since;
      newer->ids.insert(older->ids.begin(), older->ids.end());
    } else {
      newer.reset();
    }
    job = std::move(*tree);
  }
  struct Finish {
    StorageWriter *self;
    fs::path root;
    ~Finish() { self->finish_pending(root); }
  } finish{this, job.root};
  auto &last = last_written_[job.root];
  if (job.generation < last)
    return;
  last = job.generation;
  // The folders linked since the last save count as they are on disk now.
  if (job.baseline)
    take_pending_baselines(*job.baseline);
  // Only request files whose inputs changed since this writer last wrote them are rendered.
  auto &rendered = rendered_[job.root];
  auto &memo = memos_[job.root];
  // The pass brings the memo up as it plans: unless the plan is written, none of it holds.
  struct ForgetUnlessWritten {
    persistence::SaveMemo &memo;
    bool written = false;
    ~ForgetUnlessWritten() {
      if (!written) {
        memo.levels.clear();
        memo.level_of.clear();
        memo.generation = 0;
      }
    }
  } forget{memo};
  // A writer killed before its rename leaves its temporary file beside a file that may never
  // need writing again: each linked folder is swept once, before this process first saves it.
  for (const auto &collection : job.snapshot.collections)
    if (!collection.linked_path.empty() && swept_.insert(collection.linked_path).second)
      (void)platform::remove_stale_temp_files(collection.linked_path, true);
  auto plan = persistence::write_profile_tree(job.root, job.snapshot, std::move(job.workspaces),
                                              &rendered, &memo);
  // Held any longer, the collections read would be copied by the next edit.
  release_reads(memo);
  StorageOutcome outcome;
  outcome.generation = job.generation;
  outcome.path = job.root;
  outcome.kept = plan.kept;
  outcome.not_written = plan.not_written;
  outcome.refused_requests = plan.refused_requests;
  outcome.changed_outside = keep_outside_changes(plan, job.root, job.baseline.get());
  for (const auto &path : outcome.changed_outside)
    plan.render_keys.erase(path);
  forget_levels_of(memo, outcome.changed_outside);
  std::vector<fs::path> deleted = plan.deletes;
  persistence::RenderKeys keys = std::move(plan.render_keys);
  // A linked folder may lie inside the data folder (an import puts its folders there).
  const std::string inside = (job.root / "").native();
  const auto linked = [&](const fs::path &path) {
    return !path.native().starts_with(inside) ||
           (job.baseline && in_known_folder(*job.baseline, path));
  };
  for (const auto &[path, bytes] : plan.writes)
    if (linked(path))
      outcome.linked_written.emplace_back(path, crypto::sha256_hex(bytes));
  for (const auto &path : plan.deletes)
    if (linked(path))
      outcome.linked_deleted.push_back(path);
  const std::uint64_t count = trees_written_.load() + 1;
  auto &written_by = written_by_[job.root];
  for (const auto &[path, bytes] : plan.writes)
    written_by.insert_or_assign(path, count);
  for (const auto &path : plan.deletes)
    written_by.insert_or_assign(path, count);
  auto applied = apply_tree_write_plan(std::move(plan), aside_done_, job.root);
  trees_written_.store(count);
  outcome.error = std::move(applied.error);
  outcome.files_written = applied.files_written;
  outcome.files_deleted = applied.files_deleted;
  outcome.set_aside = std::move(applied.set_aside);
  outcome.trashed = std::move(applied.trashed);
  // After a failure nothing is taken as written: the next save renders every file again.
  if (outcome.error) {
    rendered.clear();
  } else {
    std::erase_if(memo.levels, [&](const auto &level) { return !memo.seen.contains(level.first); });
    forget.written = true;
    for (auto &[path, key] : keys)
      rendered.insert_or_assign(path, key);
    for (const auto &path : deleted)
      rendered.erase(path);
  }
  if (job.baseline && !outcome.error) {
    std::lock_guard lock(job.baseline->mutex);
    for (const auto &[path, hash] : outcome.linked_written)
      job.baseline->hashes.insert_or_assign(path.native(), hash);
    for (const auto &path : outcome.linked_deleted)
      job.baseline->hashes.erase(path.native());
  }
  if (outcome.error)
    std::fprintf(stderr, "failed to write Selvor profile tree: %s\n", outcome.error->c_str());
  report(outcome);
}

StorageWriter &storage_writer() {
  // Never destroyed: its thread serves the process until it ends.
  static StorageWriter *writer = new StorageWriter();
  return *writer;
}

} // namespace selvor::storage
