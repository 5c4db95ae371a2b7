#pragma once

#include "base/error.h"
#include "domain/json/value.h"
#include "features/sync/workspace_pull.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace selvor::sync {

struct ConnectJob {
  SyncRemote remote;
  std::string branch;
  std::filesystem::path data_root;
  const git::GitBridge *bridge = nullptr;
  // Where the connect's fetch is recorded, for the branch list that follows it.
  std::shared_ptr<SyncFetch> fetched = nullptr;
};

struct SettingsOutcome {
  enum class Kind { created, pulled, no_settings_file };
  Kind kind = Kind::created;
  std::string pulled_text; // the branch's settings.json
};

struct ConnectResult {
  // The workspace's branch with its commit, when it holds a profile.
  std::optional<std::pair<SyncedProfile, std::string>> pulled;
  SettingsOutcome settings;
};

// Prepares the clone for the URL, reads the workspace's branch and reads the settings branch,
// or makes it from this machine's settings when the repository has none.
std::expected<ConnectResult, Error> connect_sync_repo_job(const ConnectJob &job);

// The URL of the connect form, trimmed; or why it cannot be used.
std::expected<std::string, Error> connect_form_url(std::string_view text);

// A failure that says the repository is not there: the user is offered to create it.
bool names_missing_repository(std::string_view message);

inline constexpr std::string_view created_settings_text =
    "and created the settings branch from this machine's settings";

} // namespace selvor::sync

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

struct ConnectApplied {
  std::string notice;
  std::string status;
  bool is_error = false;
  // 0 idle, 2 the pulled data waits for the user's choice, 3 the synced settings differ,
  // 6 the repository does not exist yet.
  std::uint8_t step = 0;
  std::optional<std::pair<SyncedProfile, std::string>> pending_workspace;
  std::optional<JsonValue> pending_settings;
  // The repository holds no branch of this workspace: the notice may point to the others.
  bool no_own_branch = false;
};

// Writes `sync-remote.json` at once; a failure is reported as a failed save of the storage
// writer is (standard error, and the status text returned).
std::optional<std::string> write_sync_remote(const std::filesystem::path &data_folder,
                                             const std::optional<SyncRemote> &remote);

// The completion on the main thread: a failure is told apart when it names a missing
// repository; a success connects and saves the remote, applies the branch's data at once when
// this machine has none, and compares the settings.
ConnectApplied apply_connect(SelvorApp &app, std::expected<ConnectResult, Error> result,
                             const SyncRemote &remote, const std::string &branch);

} // namespace selvor::sync
