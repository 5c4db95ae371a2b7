#pragma once

#include "domain/persistence/tree_write_plan.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvor::storage {

struct AppliedPlan {
  // The first failure: the file's path, ": " and the system's text.
  std::optional<std::string> error;
  // Files whose bytes changed; unchanged files are left alone and not counted.
  std::size_t files_written = 0;
  std::size_t files_deleted = 0;
  // Unreadable files moved aside before their replacement: (file, where it now is).
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> set_aside;
  // Folders and files that went to the desktop's trash.
  std::vector<std::filesystem::path> trashed;
};

// Carries a plan out: unreadable files set aside first (each at most once per `aside_done`),
// then every write in path order, then the deletions, which are skipped when any write
// failed, so that no file is lost whose replacement is not on disk. A folder the user deleted
// goes to the desktop's trash rather than away. Files inside `data_root` stay private to the
// user; the others (linked folders) keep their modes, and new ones get the umask's default.
// What a writer killed while making a collection folder left below `data_root`: a folder
// still being written goes, a whole one goes into place when a workspace names it and goes
// otherwise. Called once the data folder is this process's.
void clear_unfinished_collection_folders(const std::filesystem::path &data_root);

AppliedPlan apply_tree_write_plan(persistence::TreeWritePlan plan,
                                  std::set<std::filesystem::path> &aside_done,
                                  const std::filesystem::path &data_root = {});

} // namespace selvor::storage
