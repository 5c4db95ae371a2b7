#pragma once

#include "base/error.h"
#include "core/storage/tree_read/stored_files.h"
#include "domain/records/library_collection.h"
#include "domain/records/request_secrets.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// History entries and favorites: one request file each with the snapshot's metadata.
namespace selvor::storage {

// One snapshot file of the kind "history" or "favorite"; the error starts with the path.
std::expected<RequestItem, Error> read_request_snapshot(const fs::path &path,
                                                        std::string_view kind);

// The part of the file's stem before "--", hyphens read as spaces; "Request" when none.
std::string name_from_snapshot_file(const fs::path &path);

bool fingerprint_differs(const RequestState &request, std::string_view stored);

// Every snapshot of a folder, secrets restored from the overlays under
// "workspace/<id>/<kind>/<request id>", newest first, then by id.
std::vector<RequestItem> load_request_snapshots(const fs::path &folder, std::string_view kind,
                                                std::string_view workspace_id,
                                                const FieldTextMap &request_secrets,
                                                const FieldTextMap &paths, LoadFailures &failures);

} // namespace selvor::storage
