#include "domain/persistence/overlay_entries.h"

#include <set>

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

FieldTextMap entries_outside_workspace(const FieldTextMap &overlay, std::string_view workspace_id,
                                       const std::vector<LibraryCollection> &collections) {
  std::set<std::string_view> ids;
  // A collection not fully in memory gives no entries to this save: its own stay as they are.
  for (const auto &c : collections)
    if (!c.placeholder && !c.header_only)
      ids.insert(c.id);
  const std::string history = "workspace/" + std::string(workspace_id) + "/";
  const std::string session = "session/" + std::string(workspace_id) + "/";
  FieldTextMap out;
  for (const auto &[key, value] : overlay) {
    if (key.starts_with(history) || key.starts_with(session))
      continue;
    if (key.starts_with("collection/")) {
      std::string_view rest = std::string_view(key).substr(11);
      if (ids.contains(rest.substr(0, rest.find('.'))))
        continue;
    }
    out.emplace(key, value);
  }
  return out;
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
