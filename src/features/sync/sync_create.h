#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"
#include "domain/records/sync.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_files.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::sync {

// GitHub's page for a new repository, named in the messages that send the user there.
inline constexpr std::string_view github_new_repo_page = "https://github.com/new";

// Whether the URL's host names GitHub: any host holding "github", in any case. A path with a
// drive letter ("C:/x") or without ":" is never a host.
bool is_github_url(std::string_view url);
// The URL's host as `is_github_url` reads it (empty when it has none).
std::string url_host(std::string_view url);
// "owner/repo" from the URL's path (".git" dropped), or why it cannot be read.
std::expected<std::string, Error> github_repo_name(std::string_view url);

// What the create job works with: copies, so that it runs beside the window.
struct CreateJob {
  SyncRemote remote;
  // The workspace's environment key when the scope carries environments and this machine has it.
  std::optional<StoredEnvKey> key;
  std::filesystem::path data_root;
  std::string branch;
  std::string workspace_folder;
  std::shared_ptr<const OwnCollections> own_collections;
  // How the success message names the workspace (its name, not its branch).
  std::string workspace_words;
};

// Makes the repository and pushes the workspace's branch to it: on GitHub through gh as a
// private repository, elsewhere by pushing a new branch to the URL. The success message, or the
// first failure.
std::expected<std::string, Error> create_sync_repo_job(const CreateJob &job,
                                                       const git::GitBridge *bridge);

} // namespace selvor::sync
