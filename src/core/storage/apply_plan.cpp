#include "core/storage/apply_plan.h"

#include "base/read_file.h"
#include "domain/json/writer.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/request_file_writer.h"
#include "platform/atomic_file.h"
#include "platform/program_instances.h"
#include "platform/trash.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

void keep_first(AppliedPlan &out, const fs::path &path, const std::string &message) {
  if (!out.error)
    out.error = path.string() + ": " + message;
}

bool below(const fs::path &path, const fs::path &folder) {
  return path.native().starts_with((folder / "").native());
}

// The "--<id>" end of a folder's directory name, which stays when the folder is renamed.
std::string id_suffix(const fs::path &folder) {
  const std::string name = folder.filename().string();
  const auto at = name.rfind("--");
  return at == std::string::npos ? std::string() : name.substr(at);
}

// Folders whose folder.yml the plan deletes without writing it anew under the same id
// elsewhere: folders the user deleted, outermost first, none inside another.
std::vector<fs::path> deleted_folders(const persistence::TreeWritePlan &plan) {
  std::set<std::string> moved;
  for (const auto &[path, bytes] : plan.writes)
    if (path.filename() == "folder.yml")
      if (auto suffix = id_suffix(path.parent_path()); !suffix.empty())
        moved.insert(suffix);
  std::vector<fs::path> out;
  for (const auto &path : plan.deletes) {
    if (path.filename() != "folder.yml")
      continue;
    const fs::path folder = path.parent_path();
    if (auto suffix = id_suffix(folder); suffix.empty() || !moved.contains(suffix))
      out.push_back(folder);
  }
  std::sort(out.begin(), out.end());
  std::vector<fs::path> outermost;
  for (const auto &folder : out)
    if (outermost.empty() || !below(folder, outermost.back()))
      outermost.push_back(folder);
  return outermost;
}

// A deleted folder goes to the trash whole when the plan deletes everything in it, else the
// files it deletes go there one by one. What reaches the trash leaves the plan's deletions; a
// trash that cannot take it leaves them to be deleted as before.
void trash_deleted_folders(persistence::TreeWritePlan &plan, AppliedPlan &out) {
  const auto folders = deleted_folders(plan);
  if (folders.empty())
    return;
  std::set<fs::path> planned(plan.deletes.begin(), plan.deletes.end());
  std::set<fs::path> trashed;
  for (const auto &folder : folders) {
    std::vector<fs::path> files;
    bool whole = true;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      if (fs::is_directory(it->symlink_status(entry_ec)))
        continue;
      if (planned.contains(it->path()))
        files.push_back(it->path());
      else
        whole = false;
    }
    if (ec)
      continue;
    if (whole && platform::move_to_trash(folder)) {
      trashed.insert(files.begin(), files.end());
      out.trashed.push_back(folder);
      continue;
    }
    for (const auto &file : files)
      if (platform::move_to_trash(file)) {
        trashed.insert(file);
        out.trashed.push_back(file);
      }
  }
  out.files_deleted += trashed.size();
  std::erase_if(plan.deletes, [&](const fs::path &path) { return trashed.contains(path); });
}

// Each linked request file written, or left as it was, gets its save stamp as its modification
// time, where it differs: the only place a folder that is not the program's keeps it.
void set_save_times(const persistence::TreeWritePlan &plan, const std::set<fs::path> &failed) {
  // A stamp from another machine past tomorrow is no save time, and far enough out it would
  // overflow the file clock: the file keeps the time the write gave it.
  using namespace std::chrono;
  const auto latest = static_cast<std::uint64_t>(
      duration_cast<milliseconds>((system_clock::now() + hours(24)).time_since_epoch()).count());
  for (const auto &[path, ms] : plan.save_times) {
    if (ms == 0 || ms > latest || failed.contains(path) ||
        (!plan.writes.contains(path) && !plan.unchanged.contains(path)))
      continue;
    std::error_code ec;
    const auto now = fs::last_write_time(path, ec);
    if (!ec && persistence::stamp_of_file_time(now) != ms)
      fs::last_write_time(path, persistence::file_time_of_stamp(ms), ec);
  }
}

// The folders below the data folder that hold whole collections of their own.
constexpr const char *collection_parents[] = {"imported-collections", "linked-collections"};
// A folder being written, and one whose files are all written, waiting for the documents that
// name it.
constexpr std::string_view unfinished_prefix = ".unfinished-";
constexpr std::string_view ready_prefix = ".ready-";

fs::path beside(const fs::path &folder, std::string_view prefix) {
  return folder.parent_path() / (std::string(prefix) + folder.filename().string());
}

// Collection folders the plan makes anew (an import, a collection moved out), each with the
// hidden scratch folder beside it that its files are written into first.
std::map<fs::path, fs::path> new_collection_folders(const persistence::TreeWritePlan &plan,
                                                    const fs::path &data_root) {
  std::map<fs::path, fs::path> out;
  if (data_root.empty())
    return out;
  for (const char *name : collection_parents) {
    const fs::path parent = data_root / name;
    // The writes come in path order: each collection folder's together, looked at once.
    fs::path last;
    for (auto it = plan.writes.lower_bound(parent); it != plan.writes.end(); ++it) {
      if (!below(it->first, parent))
        break;
      if (!last.empty() && below(it->first, last))
        continue;
      const fs::path folder = parent / *it->first.lexically_relative(parent).begin();
      if (folder == it->first)
        continue;
      last = folder;
      // Only a folder that is not there: one in a path the system cannot look into is written
      // as before, to fail with its own message.
      std::error_code ec;
      if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found)
        out.emplace(folder, beside(folder, unfinished_prefix));
    }
  }
  return out;
}

// Where a write goes: inside the scratch folder of a new collection folder, else its own path.
fs::path write_target(const fs::path &path, const std::map<fs::path, fs::path> &fresh) {
  auto it = fresh.upper_bound(path);
  if (it == fresh.begin())
    return path;
  --it;
  if (!below(path, it->first))
    return path;
  return it->second / path.lexically_relative(it->first);
}

bool holds_no_files(const fs::path &folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return false;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!fs::is_directory(it->symlink_status(entry_ec)) || entry_ec)
      return false;
  }
  return !ec;
}

} // namespace

void clear_unfinished_collection_folders(const fs::path &data_root) {
  // What the workspaces name, as their documents write a folder's path.
  std::string documents;
  std::error_code ec;
  for (fs::directory_iterator it(persistence::workspaces_folder_path(data_root), ec), end;
       !ec && it != end; it.increment(ec))
    if (auto text = whole_file_if_readable(it->path() / "workspace.json"))
      documents += *text;
  for (const char *name : collection_parents) {
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(data_root / name, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    ec.clear();
    for (const auto &entry : entries) {
      std::error_code entry_ec;
      const std::string file = entry.filename().string();
      if (!fs::is_directory(fs::symlink_status(entry, entry_ec)))
        continue;
      if (file.starts_with(unfinished_prefix)) {
        fs::remove_all(entry, entry_ec);
      } else if (file.starts_with(ready_prefix)) {
        // Whole: it goes into place when a workspace names it, else no one ever will.
        const fs::path folder = entry.parent_path() / file.substr(ready_prefix.size());
        std::string quoted;
        append_json_string(quoted, folder.string());
        const bool named = documents.find(quoted) != std::string::npos;
        if (!named || fs::exists(fs::symlink_status(folder, entry_ec)) ||
            platform::rename_durably(entry, folder))
          fs::remove_all(entry, entry_ec);
      }
    }
  }
}

AppliedPlan apply_tree_write_plan(persistence::TreeWritePlan plan, std::set<fs::path> &aside_done,
                                  const fs::path &data_root) {
  AppliedPlan out;
  bool write_failed = false;
  for (const auto &path : plan.keep_aside) {
    std::error_code ec;
    if (aside_done.contains(path) || !fs::exists(fs::symlink_status(path, ec)))
      continue;
    auto moved = platform::move_aside(path);
    if (!moved) {
      // Its bytes could not be kept elsewhere: it is not replaced either.
      plan.writes.erase(path);
      keep_first(out, path, moved.error().message);
      write_failed = true;
      continue;
    }
    aside_done.insert(path);
    out.set_aside.emplace_back(path, *moved);
  }
  std::set<fs::path> failed;
  // A new collection folder appears whole or not at all: its files go into a scratch folder,
  // marked whole by a rename once all of them are written and moved into place after the
  // documents that name it. A writer killed half-way leaves a scratch folder, which the next
  // start clears, or a whole one, which it puts in place when a workspace names it.
  const auto fresh = new_collection_folders(plan, data_root);
  std::vector<fs::path> ready;
  const auto fail_folder = [&](const fs::path &folder, const std::error_code &error) {
    keep_first(out, folder, error.message() + " (os error " + std::to_string(error.value()) + ")");
    write_failed = true;
    for (const auto &[path, bytes] : plan.writes)
      if (below(path, folder))
        failed.insert(path);
  };
  for (const auto &[folder, scratch] : fresh) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::remove_all(beside(folder, ready_prefix), ec);
  }
  for (const bool last : {false, true}) {
    for (const auto &[path, bytes] : plan.writes) {
      if (plan.written_last.contains(path) != last)
        continue;
      const auto access = data_root.empty() || below(path, data_root)
                              ? platform::FileAccess::private_to_user
                              : platform::FileAccess::as_user_default;
      const auto from = plan.moved_from.find(path);
      const fs::path *moved = from == plan.moved_from.end() ? nullptr : &from->second;
      const fs::path target = write_target(path, fresh);
      if (auto ok = platform::write_file_atomically(target, bytes, access, moved); !ok) {
        keep_first(out, path, ok.error().message);
        write_failed = true;
        failed.insert(path);
      } else if (*ok == platform::WriteOutcome::written) {
        ++out.files_written;
      }
    }
    if (last)
      break;
    for (const auto &[folder, scratch] : fresh) {
      const bool whole = std::none_of(failed.begin(), failed.end(),
                                      [&](const fs::path &p) { return below(p, folder); });
      if (whole) {
        if (auto moved = platform::rename_durably(scratch, beside(folder, ready_prefix)); moved)
          fail_folder(folder, moved);
        else
          ready.push_back(folder);
      }
      std::error_code ec;
      fs::remove_all(scratch, ec);
    }
  }
  // A folder that cannot go into place stays whole beside it, for the next start to move.
  for (const auto &folder : ready)
    if (auto moved = platform::rename_durably(beside(folder, ready_prefix), folder); moved)
      fail_folder(folder, moved);
  set_save_times(plan, failed);
  if (write_failed)
    return out;
  trash_deleted_folders(plan, out);
  for (const auto &path : plan.deletes) {
    std::error_code ec;
    if (fs::remove(path, ec))
      ++out.files_deleted;
    else if (ec && ec != std::errc::no_such_file_or_directory)
      keep_first(out, path, ec.message() + " (os error " + std::to_string(ec.value()) + ")");
  }
  for (const auto &folder : plan.drop_when_empty)
    if (holds_no_files(folder)) {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  return out;
}

} // namespace selvor::storage
