/*
 * Turns a collection kept in the profile into one linked to a folder of its own.
 * install_linked_collection notes the old ids, picks a free folder, gives the items ids by their
 * place in the tree, and then updates the tabs, selections and expanded folders that held old ids.
 * Old and new ids are paired purely by position, so both lists must come from the same walk over a
 * tree whose nodes are not added, removed or reordered in between.
 */
#include "app/storage/collection_move.h"

#include "app/selvor_app.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/item_names.h"
#include "domain/records/library_tree.h"
#include "features/import/import_insert.h"

#include <algorithm>
#include <map>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

// A moved collection's folder is named as an imported one is.
std::string file_safe_name(std::string_view name) {
  std::string out = selvor::sanitize_file_name(name);
  return out.empty() ? std::string("collection") : out;
}

constexpr std::string_view folder_prefix = "oc-folder-";

// Names are made unique per level: each call starts with empty lists, and folders and requests are
// checked against their own kind. A folder a holding a folder b gives the paths a and a/b, so the
// ids oc-folder-a and oc-folder-a/b. The path is passed down, not the id, so the prefix appears
// once.
void assign_ids_below(std::vector<CollectionNode> &nodes, const std::string &parent_key) {
  std::vector<std::string> folders, files;
  for (auto &node : nodes) {
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      const std::string path =
          opencollection::unique_folder_path(parent_key, folder->name, folders);
      folders.push_back(path);
      folder->id = std::string(folder_prefix) + path;
      assign_ids_below(folder->children, path);
      continue;
    }
    auto &item = std::get<RequestItem>(node);
    // A request without an explicit name is filed under a slug made from its request.
    const auto name = opencollection::explicit_request_name(item);
    const std::string path = opencollection::unique_request_file_path(
        parent_key, name ? *name : opencollection::request_file_slug(item.request), files);
    files.push_back(path);
    item.id = "oc-" + path;
  }
}

void request_ids(const std::vector<CollectionNode> &nodes, std::vector<std::string> &out) {
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      request_ids(folder->children, out);
    else
      out.push_back(std::get<RequestItem>(node).id);
  }
}

// A folder is listed before the folders inside it; by_position relies on this order being the same
// before and after the ids change.
void folder_ids(const std::vector<CollectionNode> &nodes, std::vector<std::string> &out) {
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      out.push_back(folder->id);
      folder_ids(folder->children, out);
    }
}

// The k-th of `to` for each k-th of `from`.
std::map<std::string, std::string> by_position(const std::vector<std::string> &from,
                                               const std::vector<std::string> &to) {
  std::map<std::string, std::string> out;
  // Extra entries of the longer list are dropped, and emplace keeps the first pairing when `from`
  // repeats an id.
  for (std::size_t k = 0; k < from.size() && k < to.size(); ++k)
    out.emplace(from[k], to[k]);
  return out;
}

} // namespace

fs::path unique_collection_folder(const fs::path &data_folder, std::string_view subfolder,
                                  std::string_view name, const std::vector<fs::path> &in_use) {
  const fs::path base = data_folder / subfolder;
  const std::string safe = file_safe_name(name);
  auto taken = [&](const fs::path &candidate) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    if (fs::exists(fs::symlink_status(candidate, ec)))
      return true;
    return std::any_of(in_use.begin(), in_use.end(), [&](const fs::path &used) {
      return used.lexically_normal() == candidate.lexically_normal();
    });
  };
  fs::path candidate = base / safe;
  // With "Orders" and "Orders 1" taken, the loop stops at "Orders 2".
  for (int n = 1; taken(candidate); ++n)
    candidate = base / (safe + " " + std::to_string(n));
  return candidate;
}

void assign_folder_ids(std::vector<CollectionNode> &nodes) { assign_ids_below(nodes, ""); }

bool install_linked_collection(SelvorApp &app, const fs::path &data_folder,
                               const std::string &collection_id) {
  std::vector<fs::path> in_use;
  for (const auto &c : app.collections())
    if (!c.linked_path.empty())
      in_use.emplace_back(c.linked_path);
  const auto found =
      std::find_if(app.collections().begin(), app.collections().end(),
                   [&](const LibraryCollection &c) { return c.id == collection_id; });
  // Every refusal comes before collections_mut, so a call that returns false has changed nothing.
  if (found == app.collections().end() || !found->linked_path.empty() || found->placeholder ||
      found->header_only || data_folder.empty())
    return false;
  auto &library = collections_mut(app);
  LibraryCollection &c =
      *std::find_if(library.begin(), library.end(),
                    [&](const LibraryCollection &x) { return x.id == collection_id; });

  // Taken before assign_folder_ids overwrites the ids in place; afterwards the old ones cannot be
  // recovered.
  std::vector<std::string> old_requests, old_folders, old_environments;
  request_ids(c.items, old_requests);
  folder_ids(c.items, old_folders);
  for (const auto &env : c.environments)
    old_environments.push_back(env.id);
  const std::optional<std::string> old_selected = c.selected_environment_id;

  const fs::path folder =
      unique_collection_folder(data_folder, "linked-collections", c.name, in_use);
  assign_folder_ids(c.items);
  std::vector<std::string> new_requests, new_folders;
  request_ids(c.items, new_requests);
  folder_ids(c.items, new_folders);

  // The ids the folder's reader gives them back.
  c.linked_path = folder.string();
  c.placeholder = false;
  std::vector<std::string> new_environments;
  new_environments = opencollection::environment_ids_for_files(c.id, c.environments);
  for (std::size_t i = 0; i < c.environments.size(); ++i)
    c.environments[i].id = new_environments[i];
  c.selected_environment_id.reset();
  if (old_selected) {
    // If the second of the old environments was selected, the second one is selected again under
    // its new id; an old id that matches none leaves the selection empty.
    const auto moved = by_position(old_environments, new_environments);
    if (auto at = moved.find(*old_selected); at != moved.end())
      c.selected_environment_id = at->second;
  }

  const auto requests = by_position(old_requests, new_requests);
  for (auto &tab : app.shell.tabs.request_tabs) {
    // Tabs of other collections, and tabs without a saved request, hold no id that changed here.
    if (tab.collection_id != collection_id || !tab.saved_request_id)
      continue;
    if (auto at = requests.find(*tab.saved_request_id); at != requests.end())
      tab.saved_request_id = at->second;
  }
  if (app.sidebar.selected_request)
    if (auto at = requests.find(*app.sidebar.selected_request); at != requests.end())
      app.sidebar.selected_request = at->second;
  // Folders opened in the sidebar stay open.
  for (const auto &[from, to] : by_position(old_folders, new_folders))
    if (app.expanded_collections.erase(from))
      app.expanded_collections.insert(to);
  return true;
}

} // namespace selvor::storage
