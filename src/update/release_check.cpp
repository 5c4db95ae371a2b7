/*
 * Asks the release feed whether a newer build exists and tells whether the feed's address was
 * overridden. Both functions build a ReleaseQuery from the same two environment variables and let
 * release_query_address turn it into an address, so they agree on which feed is meant.
 */
#include "update/release_check.h"

#include "base/try.h"
#include "core/transport/http_client.h"
#include "platform/environment.h"

#include <cstdlib>

namespace selvor::update {
namespace {

// Set, even when empty, and valid UTF-8 text.
std::optional<std::string> env_text(const char *name) {
  const char *v = std::getenv(name);
  if (!v)
    return std::nullopt;
  std::string s(v);
  // Invalid UTF-8 counts as not set.
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence, 0 for a byte that cannot start one. For 0xC3
    // 0xA9, 0xC3 >> 5 is 6, so n = 2, and 0xA9 & 0xC0 is 0x80 as the loop below requires.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Checked before the following bytes are read, so a sequence cut off at the end is not read
    // past.
    if (n == 0 || i + n > s.size())
      return std::nullopt;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return std::nullopt;
    i += n;
  }
  return s;
}

} // namespace

std::expected<std::optional<AvailableUpdate>, Error>
fetch_latest_release(std::string_view channel, std::string_view installed_text) {
  // Parsed first, so an unusable installed version fails without a request.
  auto installed = parse_semantic_version(installed_text);
  if (!installed)
    return std::unexpected(Error("invalid installed version: " + installed.error().message));
  ReleaseQuery query{env_text("SELVOR_UPDATE_API_URL"), env_text("SELVOR_UPDATE_REPOSITORY"),
                     std::string(channel)};
  transport::HttpRequest request;
  request.method = "GET";
  request.url = release_query_address(query);
  request.headers = {{"User-Agent", std::string(update_user_agent)}};
  request.timeout_secs = 30;
  transport::SendOptions options;
  options.max_body_bytes = 16ull << 20;
  const auto response = SELVOR_TRY(transport::HttpClient::default_client().send(request, options));
  return read_release_answer(response.status, response.body, channel, *installed);
}

bool release_feed_is_chosen() {
  ReleaseQuery query{env_text("SELVOR_UPDATE_API_URL"), env_text("SELVOR_UPDATE_REPOSITORY"), ""};
  // Judged by the resulting address: an override that still begins with release_service_base gives
  // false.
  return !release_query_address(query).starts_with(release_service_base);
}

} // namespace selvor::update
