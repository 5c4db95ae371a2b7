/*
 * Manages the flat entries that hold secrets and machine-local paths apart from the files they
 * belong to, keyed by owner, a dot and a field. When an overlay is saved,
 * entries_outside_workspace picks the old entries that survive by asking WrittenOwners whether the
 * save writes their owner, and merge_overlay_entries adds the new ones. split_variable_secrets and
 * apply_variable_secrets are counterparts and must build the same key for the same row.
 */
#include "domain/persistence/overlay_entries.h"

#include "domain/opencollection/environments.h"
#include "domain/records/blank_rows.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <variant>

namespace selvor::persistence {
namespace {

std::string variable_key(std::string_view prefix, std::size_t index) {
  return std::string(prefix) + ".variables[" + std::to_string(index) + "].value";
}

} // namespace

void merge_overlay_entries(FieldTextMap &accumulator, std::string_view prefix,
                           const FieldTextMap &entries) {
  for (const auto &[key, value] : entries) {
    if (prefix.empty())
      accumulator.insert_or_assign(key, value);
    else
      accumulator.insert_or_assign(std::string(prefix) + "." + key, value);
  }
}

std::string request_owner_key(std::string_view collection_id, std::string_view request_id,
                              bool linked) {
  if (!linked)
    return legacy_request_owner_key(request_id);
  return "collection/" + std::string(collection_id) + "/request/" + std::string(request_id);
}

std::string legacy_request_owner_key(std::string_view request_id) {
  return "request/" + std::string(request_id);
}

namespace {

// Every id below `nodes` of a request into `requests`, of a folder into `folders` (if given).
void ids_below(const std::vector<CollectionNode> &nodes,
               std::unordered_set<std::string_view> &requests,
               std::unordered_set<std::string_view> *folders) {
  // The sets hold views of the ids inside the nodes, so they are valid only while the tree stays
  // unchanged.
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      if (folders)
        folders->insert(folder->id);
      ids_below(folder->children, requests, folders);
    } else {
      requests.insert(std::get<RequestItem>(node).id);
    }
  }
}

} // namespace

// Only views of the ids and pointers to the collections are stored, so both arguments must outlive
// this object and stay unmodified.
WrittenOwners::WrittenOwners(const std::vector<LibraryCollection> &collections,
                             const std::vector<std::string> &environment_ids) {
  // Owners no longer in memory (a collection not read yet, ids changed by a move that may not
  // have been written) keep their entries.
  for (const auto &c : collections)
    if (!c.placeholder && !c.header_only)
      collections_.emplace(c.id, &c);
  for (const auto &id : environment_ids)
    environments_.insert(id);
}

bool WrittenOwners::holds_environment(const LibraryCollection &c, std::string_view id) const {
  if (!c.linked_path.empty()) {
    // A linked collection is matched by the ids derived for its environment files, not by the ids
    // its environments carry in memory.
    const auto ids = opencollection::environment_ids_for_files(c.id, c.environments);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  return std::any_of(c.environments.begin(), c.environments.end(),
                     [&](const auto &env) { return env.id == id; });
}

bool WrittenOwners::holds_linked_request(const LibraryCollection &c, std::string_view id) const {
  // The first question about a collection indexes its requests and later ones reuse the set.
  // Folders are not collected, as entries of linked folders are kept anyway.
  auto [at, fresh] = linked_requests_.try_emplace(&c);
  if (fresh)
    ids_below(c.items, at->second, nullptr);
  return at->second.contains(id);
}

void WrittenOwners::index_managed() const {
  if (managed_indexed_)
    return;
  // contains is const but fills these caches without a lock, so one object must not be queried
  // from two threads at once.
  managed_indexed_ = true;
  for (const auto &[id, c] : collections_)
    if (c->linked_path.empty())
      ids_below(c->items, managed_requests_, &managed_folders_);
}

bool WrittenOwners::contains(std::string_view owner) const {
  constexpr std::string_view environment = "environment/", request = "request/", folder = "folder/",
                             collection = "collection/";
  // The ids may hold slashes: the global tier of workspace w1 is listed as "__globals__/w1" and
  // matches the owner "environment/__globals__/w1".
  if (owner.starts_with(environment))
    return environments_.contains(owner.substr(environment.size()));
  if (owner.starts_with(request)) {
    index_managed();
    return managed_requests_.contains(owner.substr(request.size()));
  }
  // Linked folder ids are paths, equal in other folders: their entries stay.
  if (owner.starts_with(folder)) {
    index_managed();
    return managed_folders_.contains(owner.substr(folder.size()));
  }
  if (!owner.starts_with(collection))
    return false;
  const std::string_view rest = owner.substr(collection.size());
  if (collections_.contains(rest))
    return true;
  // "<collection>/environment/<id>", or "<collection>/request/<id>" of a linked collection;
  // both ids may hold slashes, so each place the word could split them is tried.
  for (auto at = rest.find('/'); at != std::string_view::npos; at = rest.find('/', at + 1)) {
    // For "c1/request/a/b.yml" the first slash gives collection c1 and the tail "request/a/b.yml",
    // so the request looked up is "a/b.yml".
    const auto c = collections_.find(rest.substr(0, at));
    if (c == collections_.end())
      continue;
    const std::string_view tail = rest.substr(at + 1);
    if (tail.starts_with(environment) &&
        holds_environment(*c->second, tail.substr(environment.size())))
      return true;
    if (tail.starts_with(request) && !c->second->linked_path.empty() &&
        holds_linked_request(*c->second, tail.substr(request.size())))
      return true;
  }
  return false;
}

FieldTextMap entries_outside_workspace(const FieldTextMap &overlay, std::string_view workspace_id,
                                       const WrittenOwners &owners, const FieldTextMap &replaced) {
  // The closing slash keeps workspace w1 from claiming the entries of w10.
  const std::string history = "workspace/" + std::string(workspace_id) + "/";
  const std::string session = "session/" + std::string(workspace_id) + "/";
  FieldTextMap out;
  for (const auto &[key, value] : overlay) {
    if (key.starts_with(history) || key.starts_with(session) || replaced.contains(key))
      continue;
    // The owner key is the key up to one of its dots (ids of linked requests hold dots too).
    bool owned = false;
    // For "environment/dev.eu.variables[0].value" the owners tried are "environment/dev", then
    // "environment/dev.eu", and so on until one is known. A key without a dot has no owner and is
    // kept.
    for (auto dot = key.find('.'); dot != std::string::npos && !owned; dot = key.find('.', dot + 1))
      owned = owners.contains(std::string_view(key).substr(0, dot));
    if (!owned)
      out.emplace(key, value);
  }
  return out;
}

std::string globals_owner_key(std::string_view workspace_id) {
  return std::string(shared_globals_owner_key) + "/" + std::string(workspace_id);
}

void split_shared_globals(FieldTextMap &overlay, const std::vector<std::string> &workspace_ids) {
  // The closing dot leaves out keys already split by workspace, which continue with a slash.
  const std::string shared = std::string(shared_globals_owner_key) + ".";
  FieldTextMap moved;
  // Keys with a common prefix are adjacent in the sorted map, so the loop can stop at the first
  // other key. it++ steps on before extract takes the node out of the map.
  for (auto it = overlay.lower_bound(shared); it != overlay.end() && it->first.starts_with(shared);)
    moved.insert(overlay.extract(it++));
  if (moved.empty())
    return;
  for (const auto &id : workspace_ids) {
    const std::string own = globals_owner_key(id) + ".";
    const auto at = overlay.lower_bound(own);
    // A single entry of its own is enough to skip a workspace, so old shared values are never
    // mixed into newer ones. Otherwise "environment/__globals__.variables[0].value" is copied to
    // "environment/__globals__/w2.variables[0].value".
    if (at != overlay.end() && at->first.starts_with(own))
      continue;
    for (const auto &[key, value] : moved)
      overlay.emplace(own + key.substr(shared.size()), value);
  }
}

SplitVariables split_variable_secrets(std::string_view prefix, const std::vector<EnvVar> &rows) {
  // Blank rows go first, so that the index in a key counts the rows as the file holds them: a
  // secret after one blank row gets variables[0], not variables[1].
  SplitVariables out{without_blank_rows(rows), {}};
  for (std::size_t i = 0; i < out.rows.size(); ++i) {
    EnvVar &row = out.rows[i];
    if (!row.secret)
      continue;
    if (!row.value.empty())
      out.secrets.insert_or_assign(variable_key(prefix, i), std::move(row.value));
    // A moved-from string has no guaranteed content, so only the clear ensures that the secret
    // does not stay in the row.
    row.value.clear();
  }
  return out;
}

std::vector<EnvVar> apply_variable_secrets(std::string_view prefix, std::vector<EnvVar> rows,
                                           const FieldTextMap &overlay) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].secret)
      continue;
    // Rows are matched by position alone, so they must come in the order they were split in. A
    // secret row without an entry keeps the value it came with.
    if (auto at = overlay.find(variable_key(prefix, i)); at != overlay.end())
      rows[i].value = at->second;
  }
  return rows;
}

} // namespace selvor::persistence
