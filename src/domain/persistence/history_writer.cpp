/*
 * Plans the request files of a workspace's history entries and favorites, then the documents and
 * bodies of the responses they refer to. Each request is split first: its secrets and
 * machine-local paths go to the overlay accumulators, and only the remainder goes to the request
 * file. The entries must come before the responses, because they fill the set of kept ids that
 * decides which responses are stored. All output goes through the TreeWritePlan.
 */
#include "domain/persistence/history_writer.h"

#include "domain/documents/stored_response_document.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/persistence/request_file_writer.h"
#include "domain/records/stored_response_json.h"
#include "domain/text/ascii.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace selvor::persistence {

namespace fs = std::filesystem;

std::string history_month_folder(std::uint64_t unix_ms) {
  using namespace std::chrono;
  // floor goes down to the start of the UTC day, so the last millisecond of a month stays in it:
  // 1709251199999 gives 2024-02-29 and "2024/02", one millisecond more gives "2024/03".
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(unix_ms)));
  const year_month_day ymd(day);
  return fmt::format("{:04}/{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()));
}

namespace {

void write_entry(TreeWritePlan &plan, const fs::path &path, const RequestItem &item,
                 const std::string &owner, const std::string &kind, OverlayAccumulators &overlays,
                 std::set<std::string> &kept) {
  auto split = split_request_secrets(item.request);
  // The owner starts with "workspace/<id>/", the prefix entries_outside_workspace drops from the
  // old overlay, so entries of a deleted history item do not survive the next save.
  merge_overlay_entries(overlays.request_secrets, owner, split.secrets);
  merge_overlay_entries(overlays.request_paths, owner, split.paths);
  if (item.response_id)
    kept.insert(*item.response_id);
  RequestFileMeta meta;
  meta.kind = kind;
  meta.id = item.id;
  meta.time_ms = item.saved_at_ms;
  // A history entry is its own request id; a favorite leaves the field unset.
  if (kind == "history")
    meta.request_id = item.id;
  meta.response_id = item.response_id;
  write_request_file(plan, path, item.name, AuthState{}, meta, false, split.request);
}

} // namespace

// Only the first Content-Type counts, even when its value is empty.
std::string stored_media_type(const std::vector<HeaderPair> &headers) {
  for (const auto &h : headers) {
    if (!iequals_ascii(h.name, "content-type"))
      continue;
    // Without a ";" find returns npos and substr keeps the whole value. Case is kept: " Text/HTML
    // ; charset=utf-8" gives "Text/HTML".
    const std::string_view value =
        trim_ascii(std::string_view(h.value).substr(0, h.value.find(';')), " \t\r\n\f\v");
    return value.empty() ? std::string("text/plain") : std::string(value);
  }
  return "text/plain";
}

void write_history_and_favorites(TreeWritePlan &plan, const fs::path &root, const fs::path &ws,
                                 const std::string &workspace_id,
                                 const ProfileTreeSnapshot &snapshot, OverlayAccumulators &overlays,
                                 std::set<std::string> &kept) {
  const std::string base = "workspace/" + workspace_id + "/";
  for (const auto &item : snapshot.history)
    write_entry(plan,
                join_relative_path(ws / "history", history_month_folder(item.saved_at_ms)) /
                    (path_safe_name(item.id) + ".yml"),
                item, base + "history/" + item.id, "history", overlays, kept);
  for (const auto &item : snapshot.favorites)
    write_entry(plan, ws / "favorites" / (path_safe_name(item.id) + ".yml"), item,
                base + "favorite/" + item.id, "favorite", overlays, kept);

  // Responses of kept entries that are not on disk yet; body files are written once.
  for (const auto &stored : snapshot.responses) {
    // The set may arrive with ids already in it, such as those of responses shown in open tabs, so
    // a response can be kept without any entry here naming it.
    if (!kept.contains(stored.response.id))
      continue;
    // A body without its reference yet gets it here, on the writer's thread.
    StoredResponse response = stored.response;
    if (stored.body && !stored.body->empty() && !response.body) {
      if (stored.reference && *stored.reference)
        response.body = **stored.reference;
      else
        response.body = blob_reference_for(*stored.body, stored_media_type(response.headers));
      // The snapshot is const, but the reference it points to is shared, so the result also
      // reaches later snapshots.
      if (stored.reference)
        *stored.reference = response.body;
    }
    plan.write(response_document_path(root, response.id), write_stored_document(response));
    if (!response.body || !stored.body || check_blob_reference(*response.body).has_value())
      continue;
    const fs::path blob = local_file_path(root, response.body->path);
    std::error_code ec;
    // An existing body file is left alone, which also saves compressing the body again.
    if (!fs::exists(blob, ec))
      plan.write(blob, deflate_body(*stored.body));
  }
}

} // namespace selvor::persistence
