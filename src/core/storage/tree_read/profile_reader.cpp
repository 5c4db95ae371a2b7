/*
 * Builds the start-up ProfileTree from the data folder and lists beside it the paths whose content
 * was refused. The readers append to the caller's LoadFailures, and a missing file adds nothing,
 * so growth of that list tells a file that could not be read from an absent one. Order matters:
 * the workspace list comes before the local session that picks from it, and the chosen workspace's
 * environments and overlays come before its session. The check of the session's choices runs last,
 * because it compares them with both.
 */
#include "core/storage/tree_read/profile_reader.h"

#include "core/startup_trace.h"
#include "domain/documents/session_restore.h"
#include "domain/documents/settings_document.h"
#include "domain/persistence/data_layout.h"

#include <algorithm>

namespace selvor::storage {

namespace {

using namespace persistence;

// A document that exists but is refused: the next save keeps its bytes aside.
template <class T, class Read>
std::optional<T> read_document(const fs::path &path, LoadFailures &failures, UnreadPaths &unread,
                               Read read) {
  // The list may already hold failures of other files, so its growth is tested and not whether it
  // is empty.
  const std::size_t before = failures.size();
  auto text = read_stored_text(path, failures);
  if (!text) {
    if (failures.size() != before)
      unread.files.push_back(path);
    return std::nullopt;
  }
  auto doc = read(*text);
  if (!doc) {
    record_document_failure(failures, path, doc.error());
    unread.files.push_back(path);
    return std::nullopt;
  }
  return std::move(*doc);
}

// With the error code overload a status error does not throw; it gives a type that is not a
// regular file and so counts as no manifest, as a folder of that name does.
bool is_manifest_file(const fs::path &path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

// The order number serves the sort alone; load_profile_tree keeps just the entry.
struct ListedWorkspace {
  WorkspaceEntry entry;
  std::int64_t order = 0;
};

std::vector<ListedWorkspace> list_workspaces(const fs::path &root, LoadFailures &failures,
                                             UnreadPaths &unread) {
  std::vector<ListedWorkspace> out;
  for (const fs::path &folder : list_subfolders(workspaces_folder_path(root), failures)) {
    const std::size_t before = failures.size();
    auto doc = read_workspace_document(folder / "workspace.json", failures);
    if (!doc) {
      // Not knowing which workspace this is, a save must not take it for a removed one.
      if (failures.size() != before)
        unread.folders.push_back(folder);
      continue;
    }
    out.push_back({{doc->id, doc->name}, doc->order});
  }
  // Ids break ties: orders 1, 0, 1 with ids b, c, a come out as c, a, b, however the folders were
  // listed.
  std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
    return a.order != b.order ? a.order < b.order : a.entry.id < b.entry.id;
  });
  return out;
}

} // namespace

void read_session_document(const fs::path &root, const std::string &workspace_id,
                           const SecretOverlayMaps &overlays, ProfileTree &tree,
                           LoadFailures &failures, UnreadPaths &unread) {
  const fs::path path = session_document_path(root, workspace_id);
  const std::size_t before = failures.size();
  auto text = read_stored_text(path, failures);
  if (!text) {
    if (failures.size() != before)
      unread.files.push_back(path);
    return;
  }
  SessionLoad load = load_session_document(*text);
  // A load can carry a failure and a document together. With a cause other than DocumentError the
  // failure is recorded and the path marked unread, yet the document still goes on to the restore.
  if (load.failure) {
    record_document_failure(failures, path, *load.failure);
    unread.files.push_back(path);
    // Another kind or version keeps nothing.
    if (std::holds_alternative<DocumentError>(load.failure->cause))
      return;
  }
  auto restored =
      restore_session(std::move(load.document), workspace_id, &overlays.requests, &overlays.paths);
  // Problems met while restoring are reported, but the session is taken all the same and its file
  // is not marked unread.
  for (const auto &problem : restored.problems)
    failures.push_back({path.string(), problem});
  tree.session = std::move(restored.session);
}

void validate_session_choices(ProfileTree &tree) {
  SessionDocument &s = tree.session;
  // A stale id is dropped first, so the fallback below covers stale and absent ids alike: with
  // tabs a and b and active z, z is reset and a chosen. Without tabs the choice stays empty.
  if (s.active_request_tab_id &&
      std::none_of(s.tabs.begin(), s.tabs.end(),
                   [&](const SessionTab &t) { return t.id == *s.active_request_tab_id; }))
    s.active_request_tab_id.reset();
  if (!s.active_request_tab_id && !s.tabs.empty())
    s.active_request_tab_id = s.tabs.front().id;
  // "__globals__" is accepted without a match, since the globals are not among tree.environments.
  // A stale environment has no fallback and ends as no choice.
  if (s.active_environment_id && *s.active_environment_id != "__globals__" &&
      std::none_of(tree.environments.begin(), tree.environments.end(),
                   [&](const Environment &e) { return e.id == *s.active_environment_id; }))
    s.active_environment_id.reset();
}

LoadedProfile load_profile_tree(const fs::path &root, LoadFailures &failures) {
  LoadedProfile out;
  ProfileTree &tree = out.tree;
  UnreadPaths &unread = out.unread;
  // The workspace is loaded below without its collections, so an empty tree.collections does not
  // mean that it has none.
  tree.collections_deferred = true;

  const fs::path manifest = profile_manifest_path(root);
  if (!is_manifest_file(manifest)) {
    // A folder that already holds workspaces is no first start: without reading them the
    // next save would take them for removed ones.
    LoadFailures quiet;
    if (list_subfolders(workspaces_folder_path(root), quiet).empty()) {
      // With neither a manifest nor a listed workspace folder, the rest of the tree keeps its
      // defaults and no other document is read.
      tree.starter_tab = true;
      return out;
    }
  } else if (read_document<ProfileManifest>(manifest, failures, unread, parse_profile_manifest)) {
    startup_trace_mark("profile manifest read");
  }
  // The save keeps or replaces the manifest by its own rule.
  std::erase(unread.files, manifest);

  {
    const fs::path path = settings_document_path(root);
    const std::size_t before = failures.size();
    // Unlike read_document, this takes the document even when the load reports a failure; the path
    // is then still marked unread.
    if (auto text = read_stored_text(path, failures)) {
      SettingsLoad load = load_settings_document(*text);
      if (load.failure) {
        record_document_failure(failures, path, *load.failure);
        unread.files.push_back(path);
      }
      tree.settings = std::move(load.document);
    } else if (failures.size() != before) {
      unread.files.push_back(path);
    }
  }
  if (auto ui =
          read_document<UiDocument>(ui_document_path(root), failures, unread, read_ui_document))
    tree.ui = std::move(*ui);

  for (auto &w : list_workspaces(root, failures, unread))
    tree.workspaces.push_back(std::move(w.entry));

  if (auto local = read_document<LocalSessionDocument>(local_session_document_path(root), failures,
                                                       unread, read_local_session_document))
    tree.local_session = std::move(*local);

  // The stored id counts only if it names a listed workspace, otherwise the first in sort order is
  // opened: a pointer to x with a and b listed gives a. With an empty list no id is set and the
  // workspace and session reads are skipped.
  const auto &wanted = tree.local_session.active_workspace;
  if (wanted && std::any_of(tree.workspaces.begin(), tree.workspaces.end(),
                            [&](const WorkspaceEntry &w) { return w.id == *wanted; }))
    tree.active_workspace_id = *wanted;
  else if (!tree.workspaces.empty())
    tree.active_workspace_id = tree.workspaces.front().id;

  if (tree.active_workspace_id) {
    // This refers into tree, which both calls below write to, so neither may change
    // active_workspace_id.
    const std::string &id = *tree.active_workspace_id;
    auto overlays = load_workspace_tree(root, id, false, tree, failures, unread);
    startup_trace_mark("workspace loaded");
    read_session_document(root, id, overlays, tree, failures, unread);
    startup_trace_mark("session loaded");
  }
  validate_session_choices(tree);
  return out;
}

} // namespace selvor::storage
