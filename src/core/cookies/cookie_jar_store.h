#pragma once

#include "base/error.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/records/header_pair.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// "<data folder>/local/cookies.json".
std::filesystem::path cookies_json_path(const std::filesystem::path &data_folder);

// The jar document: {"cookies": [...]} with two-space indentation and a final line feed.
std::string cookie_jar_text(const CookieList &cookies);

struct LoadedCookieJar {
  CookieList cookies;
  // Set when the file could not be read: it was moved aside so that no save overwrites it.
  std::optional<std::string> problem;
};

// The jar on disk without its expired cookies. A missing file is an empty jar.
LoadedCookieJar load_cookie_jar_file(const std::filesystem::path &file, std::uint64_t now);

// What a send takes from the jar.
struct JarSnapshot {
  std::optional<std::vector<std::string>> lines; // none: cookies are off
  CookieList sent;
};

// Cookies off: nothing. A request with its own enabled Cookie header: an empty list, so that
// the exchange still keeps what responses set. Otherwise every live cookie.
JarSnapshot attach_jar_cookies(const CookieList &jar, bool cookies_enabled,
                               bool request_has_cookie_header, std::uint64_t now);

// Folds what an execution ended with into the jar; true when the jar changed.
bool merge_response_cookies(CookieList &jar, bool cookies_enabled, std::string_view request_url,
                            const std::vector<HeaderPair> &response_headers, const CookieList &sent,
                            const std::optional<std::vector<std::string>> &lines,
                            std::uint64_t now);

} // namespace selvor
