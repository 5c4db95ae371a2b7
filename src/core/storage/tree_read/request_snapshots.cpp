/*
 * Turns a folder of stored request files into a sorted list of RequestItem values.
 * load_request_snapshots collects the files, has read_request_snapshot parse and check each one,
 * then applies the overlays to those that passed. A file that fails at either stage is reported
 * and left out, while the others still load.
 */
#include "core/storage/tree_read/request_snapshots.h"

#include "core/storage/tree_read/secret_overlays.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/records/request_json.h"
#include "domain/yaml/yaml_parse.h"

#include <algorithm>

namespace selvor::storage {

using yaml::YamlNode;

// For example "get-user--17.yml" has the stem "get-user--17" and gives "get user". The first "--"
// decides, so "a--b--c.yml" gives "a".
std::string name_from_snapshot_file(const fs::path &path) {
  const std::string file = path.filename().string();
  if (file.empty() || !opencollection::is_valid_utf8(file))
    return "Request";
  const auto dot = file.rfind('.');
  // A leading dot starts no extension: ".yml" is its own stem.
  const std::string stem =
      dot == std::string::npos || dot == 0 || file == ".." ? file : file.substr(0, dot);
  const auto dashes = stem.find("--");
  if (dashes == std::string::npos)
    return "Request";
  std::string name = stem.substr(0, dashes);
  std::replace(name.begin(), name.end(), '-', ' ');
  // An empty range counts as blank, so "--7.yml" gives "Request". The cast is needed because
  // isspace is undefined for negative char values, which UTF-8 bytes can be.
  const bool blank = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
  });
  return blank ? "Request" : name;
}

bool fingerprint_differs(const RequestState &request, std::string_view stored) {
  return request_state_fingerprint(request) != stored;
}

// The first check that fails decides the error. The fingerprint is compared only for a history
// entry that carries one.
std::expected<RequestItem, Error> read_request_snapshot(const fs::path &path,
                                                        std::string_view kind) {
  auto fail = [&](std::string_view message) {
    return std::unexpected(Error(with_path(path, message)));
  };
  auto text = opencollection::read_utf8_file(path);
  // The reader's message is passed on as it stands; record_file_failure cuts a path prefix only
  // where there is one.
  if (!text)
    return std::unexpected(Error(text.error().message));
  auto doc = yaml::parse_yaml_document(*text);
  if (!doc)
    return fail(doc.error().text());
  doc->tag.clear();
  // Each level is checked to be a mapping before the lookup, so a list or plain text there ends as
  // missing metadata.
  const YamlNode *extensions = doc->is_mapping() ? doc->find("extensions") : nullptr;
  const YamlNode *block =
      extensions && extensions->is_mapping() ? extensions->find("selvor") : nullptr;
  if (!block)
    return fail("has no Selvor metadata");
  // The block is copied because doc is read again below as a request file and should keep its own
  // content. A null block becomes an empty mapping, so it is judged by the metadata reader and not
  // treated as absent.
  YamlNode copy = *block;
  copy.tag.clear();
  if (copy.is_null())
    copy = YamlNode::mapping_value();
  auto meta = opencollection::snapshot_extension_from_node(copy);
  if (!meta)
    return fail(meta.error().text());
  // A favorite lying in the history folder is refused here and not listed as history.
  if (meta->kind != kind)
    return fail("contains " + meta->kind + " metadata, expected " + std::string(kind));
  if (meta->schema_version != 1)
    return fail("uses unsupported schema version " + std::to_string(meta->schema_version));
  auto file = opencollection::request_file_from_yaml(*doc);
  if (!file)
    return fail(file.error().text());
  auto request = opencollection::request_state_from_lone_file(*file);
  if (!request)
    return fail("is not an HTTP request");
  // The writer fingerprints the request as the file holds it, before secrets come back.
  if (kind == "history" && meta->request_fingerprint &&
      fingerprint_differs(*request, *meta->request_fingerprint))
    return fail("has an invalid request fingerprint");
  // Both times end up in saved_at_ms, so one sort serves both kinds. The other kind's field does
  // not stand in: a history entry with only saved_at_ms is refused.
  const auto time = kind == "history" ? meta->sent_at_ms : meta->saved_at_ms;
  if (!time)
    return fail("has no timestamp");
  RequestItem item;
  item.id = meta->id;
  item.name = file->info.name ? *file->info.name : name_from_snapshot_file(path);
  item.request = std::move(*request);
  item.response_id = meta->response_id;
  item.saved_at_ms = *time;
  return item;
}

std::vector<RequestItem> load_request_snapshots(const fs::path &folder, std::string_view kind,
                                                std::string_view workspace_id,
                                                const FieldTextMap &request_secrets,
                                                const FieldTextMap &paths, LoadFailures &failures) {
  std::vector<RequestItem> out;
  for (const fs::path &path : collect_yml_files(folder, failures)) {
    auto item = read_request_snapshot(path, kind);
    if (!item) {
      record_file_failure(failures, path, item.error().message);
      continue;
    }
    // History entry r7 of workspace w1 gets "workspace/w1/history/r7".
    const std::string key =
        "workspace/" + std::string(workspace_id) + "/" + std::string(kind) + "/" + item->id;
    // The request is moved out of the item here, so after a failed restore the item must be
    // skipped, as below.
    auto restored = apply_request_secrets(
        std::move(item->request), overlay_subset(request_secrets, key), overlay_subset(paths, key));
    if (!restored) {
      failures.push_back({path.string(), restored.error().text()});
      continue;
    }
    item->request = std::move(*restored);
    out.push_back(std::move(*item));
  }
  // Equal times are settled by id, not by the path order in which the files were collected.
  std::stable_sort(out.begin(), out.end(), [](const RequestItem &a, const RequestItem &b) {
    return a.saved_at_ms != b.saved_at_ms ? a.saved_at_ms > b.saved_at_ms : a.id < b.id;
  });
  return out;
}

} // namespace selvor::storage
