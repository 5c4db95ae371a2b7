/*
 * Loads three key-to-value maps and cuts out the entries of one owner. The reads share
 * read_overlay but succeed or fail separately, so a refused file empties its own map and leaves
 * the other two as read.
 */
#include "core/storage/tree_read/secret_overlays.h"

#include "core/storage/tree_read/stored_files.h"
#include "domain/documents/profile.h"
#include "domain/documents/session_restore.h"
#include "domain/persistence/data_layout.h"

namespace selvor::storage {

namespace {

// take returns a reference into the parsed document; the pairs are copied out before that document
// goes away.
template <class Parse, class Take>
FieldTextMap read_overlay(const fs::path &path, LoadFailures &failures, Parse parse, Take take) {
  auto text = read_stored_text(path, failures);
  if (!text)
    return {};
  auto doc = parse(*text);
  if (!doc) {
    failures.push_back({path.string(), doc.error().text()});
    return {};
  }
  const auto &values = take(*doc);
  return FieldTextMap(values.begin(), values.end());
}

} // namespace

SecretOverlayMaps read_secret_overlays(const fs::path &root, LoadFailures &failures) {
  SecretOverlayMaps maps;
  maps.requests = read_overlay(
      persistence::request_secrets_overlay_path(root), failures, parse_secret_overlay,
      [](auto &d) -> auto & { return d.values; });
  maps.environments = read_overlay(
      persistence::environment_secrets_overlay_path(root), failures, parse_secret_overlay,
      [](auto &d) -> auto & { return d.values; });
  maps.paths = read_overlay(
      persistence::device_paths_overlay_path(root), failures, parse_device_path_overlay,
      [](auto &d) -> auto & { return d.paths; });
  return maps;
}

// With the key "a/b", the entry "a/b.x" comes back as "x", while "a/bc.x" belongs to another owner
// and is left out.
FieldTextMap overlay_subset(const FieldTextMap &overlay, std::string_view key) {
  return overlay_entries_under(&overlay, key);
}

} // namespace selvor::storage
