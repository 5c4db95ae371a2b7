#include "domain/persistence/sweeps.h"

#include "domain/documents/profile.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_write.h"
#include "domain/yaml/yaml_parse.h"

namespace selvor::persistence {

namespace fs = std::filesystem;

namespace {

bool is_directory_entry(const fs::directory_entry &entry, bool &is_file) {
  std::error_code ec;
  const auto status = entry.symlink_status(ec);
  if (ec)
    return is_file = false;
  is_file = fs::is_regular_file(status);
  return fs::is_directory(status);
}

std::vector<fs::directory_entry> list(const fs::path &folder) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(*it);
  std::sort(out.begin(), out.end());
  return out;
}

// A collection folder of the data folder whose root file does not read was not loaded: its
// files are the user's, whatever the library now holds.
bool is_unloaded_collection(const fs::path &folder) {
  auto text = opencollection::read_utf8_file(folder / "opencollection.yml");
  return !text || !opencollection::collection_file_from_text(*text);
}

void stale_walk(TreeWritePlan &plan, const fs::path &folder, const PathSet *keep, bool in_tree);

void stale_walk_folder(TreeWritePlan &plan, const fs::path &path, const PathSet *keep,
                       bool in_tree) {
  // Nothing below it changed since the last save swept it.
  if (plan.unchanged_trees.contains(path.native()))
    return;
  const std::string name = path.filename().string();
  if (fs::exists(path / "opencollection.yml") && is_unloaded_collection(path)) {
    plan.kept.push_back(path);
    return;
  }
  // A folder of a collection tree without its folder.yml is not one the reader loads.
  const bool tree = in_tree || name == ".selvor";
  if (tree && name != ".selvor" && !fs::exists(path / "folder.yml")) {
    plan.kept.push_back(path);
    return;
  }
  // Its own entries are as the last save swept them: only the folders that changed below.
  if (auto at = plan.same_entries.find(path.native()); at != plan.same_entries.end()) {
    for (const auto &below : at->second)
      stale_walk_folder(plan, below, keep, tree);
    return;
  }
  stale_walk(plan, path, keep, tree);
}

void stale_walk(TreeWritePlan &plan, const fs::path &folder, const PathSet *keep, bool in_tree) {
  for (const auto &entry : list(folder)) {
    bool is_file = false;
    const fs::path &path = entry.path();
    if (is_directory_entry(entry, is_file)) {
      stale_walk_folder(plan, path, keep, in_tree);
      continue;
    }
    if (!is_file || (keep && keep->contains(path)) || plan.writes_path(path))
      continue;
    if (is_system_file(path))
      plan.remove(path);
    else
      plan.kept.push_back(path);
  }
}

bool has_yml_extension(const fs::path &path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "yml";
}

// A file the reader of a linked folder takes in: a folder.yml or an HTTP request file.
bool is_loaded_linked_file(const fs::path &path) {
  auto text = opencollection::read_utf8_file(path);
  if (!text)
    return false;
  if (path.filename() == "folder.yml")
    return opencollection::folder_file_from_text(*text).has_value();
  return opencollection::decode_existing_request(*text, AuthState{}, path.stem().string())
      .has_value();
}

void linked_walk(TreeWritePlan &plan, const fs::path &folder, const PathSet &keep,
                 const DirSet *skip) {
  // Its own entries are as the last save swept them: only the folders that changed below. A
  // file that came from outside since is the folder watch's to read, not this sweep's to remove.
  if (skip)
    if (auto at = plan.same_entries.find(folder.native()); at != plan.same_entries.end()) {
      for (const auto &below : at->second)
        if (!skip->contains(below))
          linked_walk(plan, below, keep, skip);
      return;
    }
  for (const auto &entry : list(folder)) {
    bool is_file = false;
    const fs::path &path = entry.path();
    const std::string name = path.filename().string();
    if (is_directory_entry(entry, is_file)) {
      if (name != "environments" && name != "node_modules" && !name.starts_with('.') &&
          !(skip && skip->contains(path.native())))
        linked_walk(plan, path, keep, skip);
      continue;
    }
    if (!is_file || name == "opencollection.yml" || !has_yml_extension(path) ||
        keep.contains(path) || plan.writes_path(path))
      continue;
    if (is_loaded_linked_file(path))
      plan.remove(path);
    else
      plan.kept.push_back(path);
  }
}

} // namespace

bool is_system_file(const fs::path &path) {
  auto text = opencollection::read_utf8_file(path);
  if (!text)
    return false;
  if (path.extension() == ".json")
    return parse_workspace_document(*text).has_value();
  if (path.extension() != ".yml")
    return false;
  auto doc = yaml::parse_yaml_document(*text);
  if (!doc || !doc->is_mapping())
    return false;
  const auto *extensions = doc->find("extensions");
  return extensions && extensions->is_mapping() && extensions->find("selvor") &&
         extensions->find("selvor")->is_mapping();
}

void plan_stale_files(TreeWritePlan &plan, const fs::path &folder, const PathSet &keep) {
  stale_walk(plan, folder, &keep, false);
}

void plan_folder_removal(TreeWritePlan &plan, const fs::path &folder) {
  stale_walk(plan, folder, nullptr, false);
}

void plan_stale_collection_files(TreeWritePlan &plan, const fs::path &folder, const PathSet &keep,
                                 const DirSet *skip) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return;
  linked_walk(plan, folder, keep, skip);
}

} // namespace selvor::persistence
