#pragma once

#include "base/error.h"
#include "domain/update/semantic_version.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// What this build downloads: a tarball unpacked into the installation folder.
inline constexpr std::string_view update_asset_name = "selvor-linux-x86_64.tar.gz";
inline constexpr std::string_view update_os = "linux";
inline constexpr std::string_view update_arch = "x86_64";

// Our release service and the GitHub API, both over https.
inline constexpr std::string_view release_service_base = "https://releases.selvor.app";
inline constexpr std::string_view github_api_base = "https://api.github.com";
inline constexpr std::string_view download_page = "https://selvor.app/download";

struct AvailableUpdate {
  std::string url;
  std::string asset_name;
  SemanticVersion version;
};

// Where a release check asks: the environment's values as read (none when unset or not
// valid text) and the running channel's name.
struct ReleaseQuery {
  std::optional<std::string> api_url;
  std::optional<std::string> repository;
  std::string channel;
};

std::string release_query_address(const ReleaseQuery &query);

// One leading "v" and, when at least four characters remain, a trailing "-pre" go.
std::string normalize_release_tag(std::string_view tag);

// Trimmed, on one line, at most 200 characters then "…".
std::string text_snippet(std::string_view text);

// The feed's answer with status `status` and body `body` as the update it offers above
// `installed`, none, or the error for the user.
std::expected<std::optional<AvailableUpdate>, Error>
read_release_answer(std::uint16_t status, std::string_view body, std::string_view channel,
                    const SemanticVersion &installed);

} // namespace selvor
