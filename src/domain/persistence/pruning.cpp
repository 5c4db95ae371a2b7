/*
 * Adds to a plan whose writes are already in place the deletions that the new state makes due,
 * working down a chain: live workspace ids decide which reference files count, those decide which
 * response documents stay, and those decide which blobs stay. Each stage builds on the sets and
 * planned deletions of the one before, so their order matters. The disk is only read here; the
 * results go into `plan`.
 */
#include "domain/persistence/pruning.h"

#include "domain/documents/stored_response_document.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/data_layout.h"

namespace selvor::persistence {

namespace fs = std::filesystem;

namespace {

struct Entry {
  fs::path path;
  bool directory = false;
  bool file = false;
};

// A folder that is missing or cannot be opened gives an empty list. Types come from
// `symlink_status`, so a link counts as neither directory nor file, and sorting makes the order of
// planned deletions independent of the file system.
std::vector<Entry> entries(const fs::path &folder) {
  std::vector<Entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    const auto status = it->symlink_status(entry_ec);
    if (entry_ec)
      continue;
    out.push_back({it->path(), fs::is_directory(status), fs::is_regular_file(status)});
  }
  std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
  return out;
}

bool has_json_extension(const fs::path &path) { return path.extension().string() == ".json"; }

std::vector<std::string> refs_ids(std::string_view text) {
  auto refs = read_response_refs(text);
  return refs ? refs->ids : std::vector<std::string>{};
}

// The envelope is not checked: a response document of another version still holds its blob.
std::optional<std::string> blob_digest(std::string_view text) {
  auto response = read_stored_response_document(text);
  if (!response || !response->body)
    return std::nullopt;
  return response->body->sha256;
}

} // namespace

void prune_data_folder(TreeWritePlan &plan, const fs::path &root, const std::string &active,
                       const std::set<std::string> &workspace_ids, const PathSet &keep,
                       const PathSet &kept_folders) {
  // Files found current have no entry in `plan.writes`; without `plan.unchanged` they would look
  // stale below.
  PathSet written = plan.unchanged;
  for (const auto &[path, _] : plan.writes)
    written.insert(path);
  PathSet keep_all = keep;
  keep_all.insert(written.begin(), written.end());
  std::set<std::string> safe_ids;
  // Names on disk hold the path-safe form of an id, so ids are compared in that form.
  for (const auto &id : workspace_ids)
    safe_ids.insert(path_safe_name(id));
  const std::string safe_active = path_safe_name(active);
  // A workspace that did not read keeps its session and response references too.
  for (const auto &folder : kept_folders)
    if (const std::string name = folder.filename().string();
        folder.parent_path() == workspaces_folder_path(root) && name.starts_with("work--"))
      safe_ids.insert(name.substr(6));

  for (const auto &e : entries(workspaces_folder_path(root))) {
    const std::string name = e.path.filename().string();
    if (!e.directory || !name.starts_with("work--"))
      continue;
    const std::string n = name.substr(6);
    // Tested before the id, so a kept folder is not swept even when it belongs to the active
    // workspace.
    if (kept_folders.contains(e.path))
      continue;
    if (!safe_ids.contains(n)) {
      plan_folder_removal(plan, e.path);
      // The folder goes too once its files have: a file the user left there keeps it.
      plan.drop_when_empty.push_back(e.path);
      for (const auto &gone :
           {session_document_path(root, n), response_refs_document_path(root, n)}) {
        std::error_code ec;
        if (fs::exists(gone, ec))
          plan.remove(gone);
      }
    } else if (n == safe_active) {
      // The folder of another live workspace is left as it is; only the active one is compared
      // with the files this save wrote or keeps.
      plan_stale_files(plan, e.path, keep_all);
    }
  }
  for (const char *legacy : {"history", "favorites"}) {
    std::error_code ec;
    const fs::path folder = profile_folder_path(root) / legacy;
    if (fs::is_directory(fs::symlink_status(folder, ec)))
      plan_folder_removal(plan, folder);
  }

  std::set<std::string> kept_ids;
  for (const auto &e : entries(response_refs_folder_path(root))) {
    if (!e.file || !has_json_extension(e.path))
      continue;
    const std::string n = e.path.stem().string();
    if (!safe_ids.contains(n)) {
      plan.remove(e.path);
    } else if (n == safe_active) {
      // The planned text decides for the active workspace, since it replaces the one on disk;
      // other workspaces are read from disk.
      if (auto at = plan.writes.find(e.path); at != plan.writes.end())
        for (auto &id : refs_ids(at->second))
          kept_ids.insert(id);
    } else if (auto text = opencollection::read_utf8_file(e.path)) {
      for (auto &id : refs_ids(*text))
        kept_ids.insert(id);
    }
  }
  // The active refs are planned even when no refs file is on disk yet.
  if (auto at = plan.writes.find(response_refs_document_path(root, active));
      at != plan.writes.end())
    for (auto &id : refs_ids(at->second))
      kept_ids.insert(id);

  const fs::path responses = responses_folder_path(root);
  for (const auto &dir : entries(responses)) {
    // `refs` holds files named after workspaces, not responses, so the id test below must not see
    // it.
    if (!dir.directory || dir.path.filename() == "refs")
      continue;
    for (const auto &e : entries(dir.path))
      if (e.file && has_json_extension(e.path) && !kept_ids.contains(e.path.stem().string()) &&
          !written.contains(e.path))
        plan.remove(e.path);
  }

  // Taken after the loop above, so that a response document about to go no longer holds on to its
  // blob.
  const PathSet deleted(plan.deletes.begin(), plan.deletes.end());
  std::set<std::string> kept_blobs;
  // Planned documents may not be on disk yet, so their digests come from the planned bytes.
  for (const auto &[path, bytes] : plan.writes)
    if (path.native().starts_with(responses.native()))
      if (auto digest = blob_digest(bytes))
        kept_blobs.insert(*digest);
  for (const auto &dir : entries(responses)) {
    if (!dir.directory || dir.path.filename() == "refs")
      continue;
    for (const auto &e : entries(dir.path)) {
      if (!e.file || deleted.contains(e.path) || written.contains(e.path))
        continue;
      if (auto text = opencollection::read_utf8_file(e.path))
        if (auto digest = blob_digest(*text))
          kept_blobs.insert(*digest);
    }
  }
  for (const auto &a : entries(blobs_folder_path(root))) {
    if (!a.directory)
      continue;
    for (const auto &b : entries(a.path)) {
      if (!b.directory)
        continue;
      for (const auto &f : entries(b.path)) {
        if (!f.file)
          continue;
        // A blob is looked up by its digest with or without the suffix: `ab12.deflate` loses 8
        // characters and is sought as `ab12`.
        std::string name = f.path.filename().string();
        if (name.size() >= 8 && name.ends_with(".deflate"))
          name.resize(name.size() - 8);
        if (!kept_blobs.contains(name) && !written.contains(f.path))
          plan.remove(f.path);
      }
    }
  }

  // Catches sessions whose workspace has no folder left, which the first loop cannot meet because
  // it starts from folders.
  for (const auto &e : entries(sessions_folder_path(root)))
    if (e.file && has_json_extension(e.path) && !safe_ids.contains(e.path.stem().string()) &&
        !written.contains(e.path))
      plan.remove(e.path);
}

} // namespace selvor::persistence
