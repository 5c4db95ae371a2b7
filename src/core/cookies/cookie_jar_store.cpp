/*
 * Carries cookies between the jar file, the jar in memory and a request. Loading gives a list and
 * perhaps a problem text; attaching takes a snapshot before a send, and merging folds the outcome
 * back afterwards. The snapshot's `sent` and the lines the exchange ended with belong together:
 * the merge compares them to tell what changed.
 */
#include "core/cookies/cookie_jar_store.h"

#include "base/read_file.h"
#include "domain/records/cookie_json.h"
#include "domain/text/blank.h"
#include "platform/atomic_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace selvor {

std::filesystem::path cookies_json_path(const std::filesystem::path &data_folder) {
  return data_folder / "local" / "cookies.json";
}

std::string cookie_jar_text(const CookieList &cookies) {
  return write_cookie_jar_file(CookieJarFile{cookies});
}

LoadedCookieJar load_cookie_jar_file(const std::filesystem::path &file, std::uint64_t now) {
  LoadedCookieJar loaded;
  const auto text = whole_file_if_readable(file);
  // No text means an empty jar with no problem set, so a first start reports nothing.
  if (!text)
    return loaded;
  auto cookies = load_cookie_jar(*text, now);
  if (!cookies) {
    // The next save would overwrite what the user had; keep it beside the new jar.
    auto aside = platform::move_aside(file);
    // The message names the kept file only when the move succeeded.
    loaded.problem =
        !aside ? fmt::format("Couldn't read the cookie jar {} ({}); cookies start empty.",
                             file.string(), cookies.error().text())
               : fmt::format("Couldn't read the cookie jar {} ({}); it was kept as {} and "
                             "cookies start empty.",
                             file.string(), cookies.error().text(), aside->filename().string());
    return loaded;
  }
  loaded.cookies = std::move(*cookies);
  return loaded;
}

JarSnapshot attach_jar_cookies(const CookieList &jar, bool cookies_enabled,
                               bool request_has_cookie_header, std::uint64_t now) {
  JarSnapshot snapshot;
  if (!cookies_enabled)
    return snapshot;
  if (request_has_cookie_header) {
    // An engaged but empty list differs from none: none would mean that cookies are off.
    snapshot.lines.emplace();
    return snapshot;
  }
  // Lines are formatted from `sent`, not from the jar, so both hold the same cookies in the same
  // order.
  snapshot.sent = unexpired_cookies(jar, now);
  snapshot.lines.emplace();
  for (const Cookie &c : snapshot.sent)
    snapshot.lines->push_back(format_cookie_line(c));
  return snapshot;
}

bool merge_response_cookies(CookieList &jar, bool cookies_enabled, std::string_view request_url,
                            const std::vector<HeaderPair> &response_headers, const CookieList &sent,
                            const std::optional<std::vector<std::string>> &lines,
                            std::uint64_t now) {
  if (!cookies_enabled)
    return false;
  // Without lines from the exchange, the response's own Set-Cookie headers are stored, with the
  // request URL as their origin.
  if (!lines)
    return store_set_cookie_headers(jar, response_headers, request_url, now);
  // Read back through the jar's own merge: a line has no SameSite, and the upsert keeps the
  // jar's.
  CookieList read;
  // A line that does not parse is skipped and the others still count.
  for (const auto &line : *lines)
    if (auto cookie = parse_cookie_line(line, now))
      read.push_back(std::move(*cookie));
  return merge_cookie_changes(jar, sent, read, now);
}

} // namespace selvor
