#pragma once

#include "domain/persistence/tree_write_plan.h"

#include <filesystem>
#include <set>
#include <vector>

// Deletions of files a storage pass no longer produces. A sweep deletes only files the system
// itself writes (or loads, in a linked folder); anything else it finds is kept and listed in
// `plan.kept`, so a damaged or foreign file is never lost to a save.
namespace selvor::persistence {

using PathSet = std::set<std::filesystem::path>;
using DirSet = std::set<std::string, std::less<>>;

// Files of the data folder below `folder` that are neither kept nor planned.
void plan_stale_files(TreeWritePlan &plan, const std::filesystem::path &folder,
                      const PathSet &keep);
// Every file of a removed workspace's folder that the system wrote.
void plan_folder_removal(TreeWritePlan &plan, const std::filesystem::path &folder);
// Request files and folder.yml files of a linked tree that are not in `keep`; environments,
// node_modules, dot-folders and the directories in `skip` are not entered. With `skip`, a
// directory whose entries are the last save's (`plan.same_entries`) is not listed.
void plan_stale_collection_files(TreeWritePlan &plan, const std::filesystem::path &folder,
                                 const PathSet &keep, const DirSet *skip = nullptr);

// Whether a file of the data folder holds what the system writes there: a YAML document with
// `extensions.selvor`, or a stored JSON document.
bool is_system_file(const std::filesystem::path &path);

} // namespace selvor::persistence
