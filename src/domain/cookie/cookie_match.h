#pragma once

#include "domain/records/cookie.h"
#include "domain/url/url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// A Set-Cookie value received from `request_url` at `now` (milliseconds since the epoch);
// none when it is refused.
std::optional<Cookie> parse_set_cookie(std::string_view header, std::string_view request_url,
                                       std::uint64_t now);

// RFC 6265 section 5.1.4: "/a/b/c" gives "/a/b", "/a" and "" give "/".
std::string default_cookie_path(std::string_view path);
// `host` lower-cased; an IP address host matches only itself.
bool cookie_domain_matches(const Cookie &cookie, std::string_view host, bool host_is_ip);
bool cookie_path_matches(std::string_view request_path, std::string_view cookie_path);
// True when `domain` is a public suffix such as "com" or "co.uk".
bool is_public_suffix(std::string_view domain);

bool cookie_matches_url(const Cookie &cookie, const url::Url &url, std::uint64_t now);
// Matching cookies, longest path first, then oldest first.
std::vector<const Cookie *> cookies_for_url(const std::vector<Cookie> &jar, std::string_view url,
                                            std::uint64_t now);
std::optional<std::string> cookie_header_for_url(const std::vector<Cookie> &jar,
                                                 std::string_view url, std::uint64_t now);

} // namespace selvor
