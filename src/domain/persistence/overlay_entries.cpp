#include "domain/persistence/overlay_entries.h"

#include "domain/opencollection/environments.h"

#include <set>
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

void owners_below(const std::vector<CollectionNode> &nodes, const LibraryCollection &c,
                  std::set<std::string, std::less<>> &owners) {
  const bool linked = !c.linked_path.empty();
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      // Linked folder ids are paths, equal in other folders: their entries stay.
      if (!linked)
        owners.insert("folder/" + folder->id);
      owners_below(folder->children, c, owners);
    } else {
      owners.insert(request_owner_key(c.id, std::get<RequestItem>(node).id, linked));
    }
  }
}

} // namespace

FieldTextMap entries_outside_workspace(const FieldTextMap &overlay, std::string_view workspace_id,
                                       const std::vector<LibraryCollection> &collections,
                                       const std::vector<std::string> &environment_ids) {
  // The owners this save writes whole: a collection held in full, each of its environments,
  // folders and requests, and the workspace's environments. Their entries come from memory
  // alone, so an old one kept would be a secret the user cleared coming back at the next start.
  // Owners no longer in memory (a collection not read yet, ids changed by a move that may not
  // have been written) keep theirs.
  std::set<std::string, std::less<>> owners;
  for (const auto &c : collections) {
    if (c.placeholder || c.header_only)
      continue;
    const bool linked = !c.linked_path.empty();
    owners.insert("collection/" + c.id);
    for (const auto &env : c.environments)
      owners.insert("collection/" + c.id + "/environment/" +
                    (linked ? opencollection::environment_id_for_file(c.id, env.name) : env.id));
    owners_below(c.items, c, owners);
  }
  for (const auto &id : environment_ids)
    owners.insert("environment/" + id);
  const std::string history = "workspace/" + std::string(workspace_id) + "/";
  const std::string session = "session/" + std::string(workspace_id) + "/";
  FieldTextMap out;
  for (const auto &[key, value] : overlay) {
    if (key.starts_with(history) || key.starts_with(session))
      continue;
    // The owner key is the key up to one of its dots (ids of linked requests hold dots too).
    bool owned = false;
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
  const std::string shared = std::string(shared_globals_owner_key) + ".";
  FieldTextMap moved;
  for (auto it = overlay.lower_bound(shared); it != overlay.end() && it->first.starts_with(shared);)
    moved.insert(overlay.extract(it++));
  if (moved.empty())
    return;
  for (const auto &id : workspace_ids) {
    const std::string own = globals_owner_key(id) + ".";
    const auto at = overlay.lower_bound(own);
    if (at != overlay.end() && at->first.starts_with(own))
      continue;
    for (const auto &[key, value] : moved)
      overlay.emplace(own + key.substr(shared.size()), value);
  }
}

SplitVariables split_variable_secrets(std::string_view prefix, const std::vector<EnvVar> &rows) {
  SplitVariables out{rows, {}};
  for (std::size_t i = 0; i < out.rows.size(); ++i) {
    EnvVar &row = out.rows[i];
    if (!row.secret)
      continue;
    if (!row.value.empty())
      out.secrets.insert_or_assign(variable_key(prefix, i), std::move(row.value));
    row.value.clear();
  }
  return out;
}

std::vector<EnvVar> apply_variable_secrets(std::string_view prefix, std::vector<EnvVar> rows,
                                           const FieldTextMap &overlay) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].secret)
      continue;
    if (auto at = overlay.find(variable_key(prefix, i)); at != overlay.end())
      rows[i].value = at->second;
  }
  return rows;
}

} // namespace selvor::persistence
