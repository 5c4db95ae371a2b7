#include "core/storage/tree_read/workspace_reader.h"

#include "core/startup_trace.h"
#include "core/storage/tree_read/collection_scan.h"
#include "core/storage/tree_read/collection_tree.h"
#include "core/storage/tree_read/request_snapshots.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/overlay_entries.h"

#include <charconv>
#include <set>

namespace selvor::storage {

namespace {

std::optional<std::vector<EnvVar>> read_globals(const fs::path &path, std::string_view workspace_id,
                                                const FieldTextMap &environments,
                                                LoadFailures &failures) {
  auto text = read_stored_text(path, failures);
  if (!text)
    return std::nullopt;
  auto file = opencollection::stored_environment_file_from_text(*text);
  if (!file) {
    failures.push_back({path.string(), file.error().text()});
    return std::nullopt;
  }
  // The global tier is rows alone, shown and written as "Globals": a name in the file is not
  // kept. Its secrets are looked up under the workspace's own key and not under an id the file
  // may carry from elsewhere; entries of the key older saves shared stand in until a save
  // moves them.
  auto rows = persistence::apply_variable_secrets(persistence::shared_globals_owner_key,
                                                  stored_rows(file->variables), environments);
  return persistence::apply_variable_secrets(persistence::globals_owner_key(workspace_id),
                                             std::move(rows), environments);
}

// Linked request files carry their secrets in the overlays too. A request whose entries do
// not fit keeps its file's values: dropping it would let the next save sweep its file away.
void restore_request_secrets(std::vector<CollectionNode> &nodes, const SecretOverlayMaps &overlays,
                             const LinkedCollection &link, LoadFailures &failures) {
  for (auto &node : nodes) {
    if (auto *folder_node = std::get_if<FolderNode>(&node)) {
      restore_request_secrets(folder_node->children, overlays, link, failures);
      continue;
    }
    auto &item = std::get<RequestItem>(node);
    const std::string owner = persistence::request_owner_key(link.id, item.id, true);
    auto secrets = overlay_subset(overlays.requests, owner);
    auto paths = overlay_subset(overlays.paths, owner);
    if (secrets.empty() && paths.empty()) {
      const std::string legacy = persistence::legacy_request_owner_key(item.id);
      secrets = overlay_subset(overlays.requests, legacy);
      paths = overlay_subset(overlays.paths, legacy);
    }
    if (auto at = paths.find(persistence::linked_saved_at_entry); at != paths.end()) {
      std::uint64_t ms = 0;
      const auto *end = at->second.data() + at->second.size();
      if (std::from_chars(at->second.data(), end, ms).ptr == end)
        item.saved_at_ms = ms;
      paths.erase(at);
    }
    if (secrets.empty() && paths.empty())
      continue;
    auto restored = apply_request_secrets(item.request, secrets, paths);
    if (restored)
      item.request = std::move(*restored);
    else
      failures.push_back({link.path, restored.error().text()});
  }
}

} // namespace

void sort_library(std::vector<LibraryCollection> &collections) {
  sort_by_order_and_id(collections, [](const LibraryCollection &c) {
    return std::pair<std::int64_t, std::string_view>(c.order, c.id);
  });
}

std::optional<WorkspaceDocument> read_workspace_document(const fs::path &path,
                                                         LoadFailures &failures) {
  auto text = read_stored_text(path, failures);
  if (!text)
    return std::nullopt;
  auto doc = parse_workspace_document(*text);
  if (!doc) {
    record_document_failure(failures, path, doc.error());
    return std::nullopt;
  }
  return std::move(*doc);
}

std::vector<LinkedCollection> read_linked_collections(const fs::path &workspace_folder,
                                                      LoadFailures &failures) {
  auto doc = read_workspace_document(workspace_folder / "workspace.json", failures);
  return doc ? doc->linked_collections : std::vector<LinkedCollection>{};
}

LibraryCollection linked_collection_label(const LinkedCollection &link) {
  LibraryCollection c;
  c.id = link.id;
  // The folder's own name: a trailing separator or "." names no folder of its own, so
  // "/a/Gone/" and "/a/Gone/." are Gone, while "/a/.." and a root have no plain name.
  std::string last;
  for (const auto &part : fs::path(link.path).relative_path())
    if (const std::string name = part.string(); !name.empty() && name != ".")
      last = name;
  const bool plain = !last.empty() && last != ".." && opencollection::is_valid_utf8(last);
  c.name = (plain ? last : std::string("Linked collection")) + " (unreachable)";
  c.linked_path = link.path;
  c.placeholder = true;
  return c;
}

// A link whose id is also a collection of the profile is a move to a folder cut short: the
// profile's copy is the whole one and is kept, the link and its folder's problems are not.
void add_linked_collections(std::vector<LibraryCollection> &collections,
                            std::vector<LibraryCollection> linked, LoadFailures &failures) {
  std::set<std::string> own;
  for (const auto &c : collections)
    own.insert(c.id);
  for (auto &c : linked) {
    if (!own.contains(c.id)) {
      collections.push_back(std::move(c));
      continue;
    }
    const fs::path folder = fs::path(c.linked_path).lexically_normal();
    std::erase_if(failures, [&](const persistence::LoadFailure &f) {
      const fs::path path = fs::path(f.path).lexically_normal();
      return path == folder || path.native().starts_with((folder / "").native());
    });
  }
}

void assign_collection_id(LibraryCollection &collection, const std::string &id,
                          const std::string &linked_path) {
  for (auto &env : collection.environments)
    env.id = id + "/" + env.id;
  collection.id = id;
  collection.linked_path = linked_path;
  collection.placeholder = false;
}

void restore_collection_secrets(LibraryCollection &collection, const FieldTextMap &environments) {
  const std::string prefix = "collection/" + collection.id;
  collection.variables =
      persistence::apply_variable_secrets(prefix, std::move(collection.variables), environments);
  for (auto &env : collection.environments)
    env.variables = persistence::apply_variable_secrets(prefix + "/environment/" + env.id,
                                                        std::move(env.variables), environments);
  restore_folder_variable_secrets(collection.items, environments);
}

std::optional<LibraryCollection> load_linked_collection(const LinkedCollection &link,
                                                        const SecretOverlayMaps &overlays,
                                                        LoadFailures &failures) {
  // A collection whose last request went is still a collection.
  auto read =
      opencollection::read_collection_folder(link.path, opencollection::EmptyFolder::accepted);
  if (!read) {
    failures.push_back({link.path, read.error().message});
    return std::nullopt;
  }
  // A folder that reads can still have passed over some of its files; the load problems are
  // the only place the start tells the user which, so they go there beside the failed folders.
  for (const auto &skipped : read->skipped)
    failures.push_back({skipped.path, skipped.reason});
  // A file read otherwise than it is written is told, as an open tells it.
  for (const auto &w : read->warnings)
    if (w.query_taken)
      failures.push_back({w.path, w.reason, true});
  LibraryCollection c;
  if (!read->collections.empty()) {
    c = std::move(read->collections.front());
  } else {
    const std::string last = fs::path(link.path).filename().string();
    c.name = opencollection::is_valid_utf8(last) && !last.empty() ? last : link.path;
  }
  assign_collection_id(c, link.id, link.path);
  restore_collection_secrets(c, overlays.environments);
  restore_request_secrets(c.items, overlays, link, failures);
  return c;
}

std::vector<LibraryCollection> linked_folder_collections(const std::vector<LinkedCollection> &links,
                                                         const SecretOverlayMaps &overlays,
                                                         LoadFailures &failures) {
  std::vector<LibraryCollection> out;
  for (const LinkedCollection &link : links) {
    if (auto c = load_linked_collection(link, overlays, failures))
      out.push_back(std::move(*c));
    else
      out.push_back(linked_collection_label(link));
  }
  return out;
}

std::vector<LibraryCollection> load_linked_collections(const fs::path &workspace_folder,
                                                       const SecretOverlayMaps &overlays,
                                                       LoadFailures &failures) {
  return linked_folder_collections(read_linked_collections(workspace_folder, failures), overlays,
                                   failures);
}

void restore_collection_environments(std::vector<LibraryCollection> &collections,
                                     const TextMap &choices) {
  for (auto &c : collections) {
    c.selected_environment_id.reset();
    auto at = choices.find(c.id);
    if (at == choices.end())
      continue;
    for (const auto &env : c.environments)
      if (env.id == at->second)
        c.selected_environment_id = env.id;
  }
}

SecretOverlayMaps load_workspace_tree(const fs::path &root, const std::string &workspace_id,
                                      bool with_collections, ProfileTree &tree,
                                      LoadFailures &failures, UnreadPaths &unread) {
  const fs::path ws = persistence::workspace_folder_path(root, workspace_id);
  SecretOverlayMaps overlays = read_secret_overlays(root, failures);
  startup_trace_mark("overlays read");
  if (with_collections) {
    auto scan = load_collections(ws / "collections", overlays, failures);
    unread.folders.insert(unread.folders.end(), scan.unread_folders.begin(),
                          scan.unread_folders.end());
    // Linked folders follow in the order they were opened: their own files carry no order
    // number, and sorting them by id would reshuffle them at every start.
    sort_library(scan.collections);
    add_linked_collections(scan.collections, load_linked_collections(ws, overlays, failures),
                           failures);
    tree.collections = std::move(scan.collections);
    startup_trace_mark("collections loaded");
  }
  tree.environments.clear();
  for (auto &env : read_environments(ws / "environments", "", overlays.environments, failures))
    tree.environments.push_back(
        Environment{std::move(env.id), std::move(env.name), std::move(env.variables), env.order});
  tree.globals.clear();
  const std::size_t before = failures.size();
  if (auto globals =
          read_globals(ws / "globals.yml", workspace_id, overlays.environments, failures))
    tree.globals = std::move(*globals);
  else if (failures.size() != before)
    unread.files.push_back(ws / "globals.yml");
  tree.history = load_request_snapshots(ws / "history", "history", workspace_id, overlays.requests,
                                        overlays.paths, failures);
  tree.favorites = load_request_snapshots(ws / "favorites", "favorite", workspace_id,
                                          overlays.requests, overlays.paths, failures);
  startup_trace_mark("snapshots loaded");
  return overlays;
}

} // namespace selvor::storage
