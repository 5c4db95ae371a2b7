/*
 * Loads and writes the cookie jar file and carries cookies between the jar and a request's
 * execution. attach_jar_cookies takes a snapshot before sending; merge_response_cookies later
 * needs that snapshot's sent list to tell a deleted cookie from one it never passed on. The caller
 * owns the jar and supplies the time.
 */
#include "app/cookies/cookie_jar_store.h"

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

std::expected<CookieList, Error> parse_cookie_jar(std::string_view text) {
  auto jar = read_cookie_jar_file(text);
  if (!jar)
    return std::unexpected(jar.error().text());
  return std::move(jar->cookies);
}

LoadedCookieJar load_cookie_jar_file(const std::filesystem::path &file, std::uint64_t now) {
  LoadedCookieJar loaded;
  const auto text = whole_file_if_readable(file);
  // A file that can't be read gives an empty jar without a problem text; just content that fails
  // to parse is reported.
  if (!text)
    return loaded;
  auto cookies = load_cookie_jar(*text, now);
  if (!cookies) {
    // The next save would overwrite what the user had; keep it beside the new jar.
    auto aside = platform::move_aside(file);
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
  // The request's own Cookie header wins. The lines are then present but empty, unlike the absent
  // lines of a switched-off jar.
  if (request_has_cookie_header) {
    snapshot.lines.emplace();
    return snapshot;
  }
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
  CookieList before = jar;
  // Without lines from the execution, the Set-Cookie headers are the source, and no sent cookie is
  // checked for deletion.
  if (!lines) {
    for (const HeaderPair &h : response_headers)
      if (iequals_ascii(h.name, "set-cookie"))
        store_set_cookie(jar, h.value, request_url, now);
    return jar != before;
  }
  CookieList read;
  for (const auto &line : *lines)
    if (auto cookie = parse_cookie_line(line, now))
      read.push_back(std::move(*cookie));
  for (const Cookie &c : read) {
    auto same = std::find_if(jar.begin(), jar.end(),
                             [&](const Cookie &j) { return same_cookie_identity(j, c); });
    if (same != jar.end()) {
      Cookie updated = c;
      // A replaced cookie keeps its first creation time, so an update doesn't make it look new.
      updated.created_at = same->created_at;
      *same = std::move(updated);
    } else {
      jar.push_back(c);
    }
  }
  // A sent cookie the execution no longer has was deleted, unless another request changed it
  // in the meantime.
  for (const Cookie &s : sent) {
    bool kept = std::any_of(read.begin(), read.end(),
                            [&](const Cookie &r) { return same_cookie_identity(r, s); });
    if (kept)
      continue;
    // Compares the whole cookie, not just its identity. If a=1 was sent and is gone from the
    // lines, a jar still holding a=1 loses it, but one that now holds a=2 keeps it.
    std::erase_if(jar, [&](const Cookie &j) { return j == s; });
  }
  return jar != before;
}

} // namespace selvor
