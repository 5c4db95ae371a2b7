#pragma once

#include "core/transport/http_client.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

// Downloads for the commit avatars: one GET, no redirect followed, with a byte limit.
namespace selvor::collection_git {

enum class AvatarFetchError : std::uint8_t {
  // Not an avatar: a final status outside 2xx other than 429 and 5xx, not an image while
  // images alone are wanted, a body over the limit.
  Unusable = 0,
  // Status 429.
  RateLimited = 1,
  // No client, a URL that does not parse, a failed exchange or body, status 5xx.
  Failed = 2,
};

using AvatarFetchResult = std::expected<std::string, AvatarFetchError>;

// What the avatar store downloads through; called from background threads at once.
class AvatarFetcher {
public:
  virtual ~AvatarFetcher() = default;
  virtual AvatarFetchResult fetch(const std::string &url, std::uint64_t limit,
                                  bool image_only) const = 0;
};

// The process's one client for avatars: no proxy, no redirects, certificate checks on, no
// cookies. Built on first use (other threads wait for it); none when building failed.
const std::optional<transport::HttpClient> &avatar_http_client();

// GET `url` with "User-Agent: Selvor" through `avatar_http_client`.
AvatarFetchResult fetch_avatar_image(const std::string &url, std::uint64_t limit, bool image_only);
// The same through a client of the caller's (none fails).
AvatarFetchResult fetch_avatar_image_with(const transport::HttpClient *client,
                                          const std::string &url, std::uint64_t limit,
                                          bool image_only);

// `fetch_avatar_image`, the store's fetcher unless it is given another.
std::shared_ptr<const AvatarFetcher> default_avatar_fetcher();
// A fetcher over its own client (one that trusts a test's authority, say).
std::shared_ptr<const AvatarFetcher> avatar_fetcher_with(transport::HttpClient client);

} // namespace selvor::collection_git
