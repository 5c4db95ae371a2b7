#pragma once

#include "base/error.h"
#include "domain/records/sync.h"
#include "domain/sync/sync_entry.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor::sync {

// "Requests", "Collections", ... "Other files".
std::string_view sync_category_label(SyncCategory category);

// What a push of the workspace (or of the settings branch, without a folder) would change on
// the branch as last fetched, the collections in the program's own folders (`own`) with it. Nothing
// is fetched and the clone's branches, index and work tree stay as they are: the export is staged
// in a scratch index of its own.
std::expected<std::vector<SyncEntry>, Error>
preview_sync_changes(const std::filesystem::path &data_root, const std::string &branch,
                     const SyncScope &scope, const std::optional<std::string> &workspace_folder,
                     const std::optional<StoredEnvKey> &key, const OwnCollections *own = nullptr);

// The workspace's entries, then the settings branch's when the scope ticks it (a failure of
// the settings part is dropped). `skip_empty_scope`: nothing ticked gives no entries, no git.
std::expected<std::vector<SyncEntry>, Error>
preview_changes_job(const std::filesystem::path &data_root, const std::string &branch,
                    const std::string &workspace_folder, const SyncScope &scope,
                    const std::optional<StoredEnvKey> &key, bool skip_empty_scope = true,
                    const OwnCollections *own = nullptr);

// The (key, value) pairs of a settings document, nested objects one level deep as "a.b".
std::vector<SettingEntry> flatten_settings_value(const JsonValue &value);

inline constexpr std::string_view nothing_fetched_message =
    "Nothing fetched yet — Pull once to compare";

} // namespace selvor::sync
