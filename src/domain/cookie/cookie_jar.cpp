#include "domain/cookie/cookie_jar.h"

#include "domain/cookie/cookie_match.h"
#include "domain/text/blank.h"
#include "domain/url/secure_context.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <set>

namespace selvor {

bool same_cookie_identity(const Cookie &a, const Cookie &b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

std::uint64_t cookie_clock_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void upsert_cookie(CookieList &jar, Cookie cookie, std::uint64_t now) {
  const auto old = std::find_if(jar.begin(), jar.end(),
                                [&](const Cookie &c) { return same_cookie_identity(c, cookie); });
  if (old != jar.end()) {
    cookie.created_at = old->created_at;
    if (cookie.same_site.empty())
      cookie.same_site = old->same_site;
    jar.erase(old);
  }
  if (cookie.expires_at && now >= *cookie.expires_at)
    return;
  jar.push_back(std::move(cookie));
}

bool store_set_cookie(CookieList &jar, std::string_view set_cookie, std::string_view request_url,
                      std::uint64_t now) {
  auto cookie = parse_set_cookie(set_cookie, request_url, now);
  if (!cookie)
    return false;
  if (cookie->secure) {
    const auto url = url::parse_url(request_url);
    if (!url || !is_trustworthy_url(*url))
      return false;
  }
  upsert_cookie(jar, std::move(*cookie), now);
  return true;
}

bool store_set_cookie_headers(CookieList &jar, const std::vector<HeaderPair> &headers,
                              std::string_view request_url, std::uint64_t now) {
  bool stored = false;
  for (const auto &header : headers) {
    if (iequals_ascii(header.name, "set-cookie")) {
      stored = store_set_cookie(jar, header.value, request_url, now) || stored;
    }
  }
  return stored;
}

bool remove_cookie(CookieList &jar, std::string_view name, std::string_view domain,
                   std::string_view path) {
  return std::erase_if(jar, [&](const Cookie &c) {
           return c.name == name && c.domain == domain && c.path == path;
         }) > 0;
}

bool remove_domain_cookies(CookieList &jar, std::string_view domain) {
  return std::erase_if(jar, [&](const Cookie &c) { return c.domain == domain; }) > 0;
}

std::size_t remove_cookies_for_url(CookieList &jar, std::string_view url,
                                   std::optional<std::string_view> name) {
  const auto parsed = url::parse_url(url);
  if (!parsed || !parsed->host)
    return 0;
  const std::string host = ascii_lower(parsed->host_text());
  const std::string path = parsed->pathname();
  return std::erase_if(jar, [&](const Cookie &c) {
    return cookie_domain_matches(c, host, parsed->host_is_ip()) &&
           cookie_path_matches(path, c.path) && (!name || c.name == *name);
  });
}

CookieList unexpired_cookies(const CookieList &jar, std::uint64_t now) {
  CookieList out;
  for (const auto &c : jar) {
    if (!c.expires_at || *c.expires_at > now)
      out.push_back(c);
  }
  return out;
}

namespace {

// Lines only travel inside the process, so fields are escaped: a tab or line break in a name
// or value would otherwise split it into other fields and change the cookie on the way back.
void escape_field(std::string &out, std::string_view field) {
  for (const char c : field) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
}

std::string unescape_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char next = field[i + 1];
      const char plain = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
      if (next == 't' || next == 'n' || next == 'r' || next == '\\') {
        out += plain;
        ++i;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

} // namespace

std::string format_cookie_line(const Cookie &cookie) {
  std::string out;
  if (cookie.http_only)
    out += "#HttpOnly_";
  if (!cookie.host_only)
    out += '.';
  escape_field(out, cookie.domain);
  out += cookie.host_only ? "\tFALSE\t" : "\tTRUE\t";
  escape_field(out, cookie.path);
  out += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
  out += std::to_string(cookie.expires_at ? *cookie.expires_at / 1000 : 0);
  out += '\t';
  escape_field(out, cookie.name);
  out += '\t';
  escape_field(out, cookie.value);
  return out;
}

std::optional<Cookie> parse_cookie_line(std::string_view line, std::uint64_t now) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  Cookie cookie;
  if (line.size() >= 10 && line.starts_with("#HttpOnly_")) {
    cookie.http_only = true;
    line.remove_prefix(10);
    if (is_blank(line))
      return std::nullopt;
  }
  if (is_blank(line) || line.starts_with('#'))
    return std::nullopt;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() < 7)
    return std::nullopt;
  std::string domain = unescape_field(fields[0]);
  domain.erase(0, domain.find_first_not_of('.'));
  if (domain.empty() || domain.find_first_not_of('.') == std::string::npos)
    return std::nullopt;
  cookie.domain = ascii_lower(domain);
  cookie.host_only = !iequals_ascii(fields[1], "TRUE");
  cookie.path = unescape_field(fields[2]);
  if (cookie.path.empty())
    cookie.path = "/";
  cookie.secure = iequals_ascii(fields[3], "TRUE");
  std::int64_t seconds = 0;
  const auto [ptr, ec] =
      std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), seconds);
  if (ec == std::errc() && ptr == fields[4].data() + fields[4].size() && seconds >= 1 &&
      static_cast<std::uint64_t>(seconds) <= UINT64_MAX / 1000) {
    cookie.expires_at = static_cast<std::uint64_t>(seconds) * 1000;
  }
  cookie.name = unescape_field(fields[5]);
  cookie.value = unescape_field(fields[6]);
  cookie.created_at = now;
  return cookie;
}

std::vector<std::string> jar_cookie_lines(const CookieList &jar, std::uint64_t now) {
  std::vector<std::string> lines;
  for (const auto &cookie : unexpired_cookies(jar, now))
    lines.push_back(format_cookie_line(cookie));
  return lines;
}

CookieList store_response_cookies(const std::vector<std::string> &lines) {
  const std::uint64_t now = cookie_clock_now();
  CookieList out;
  for (const auto &line : lines) {
    if (auto cookie = parse_cookie_line(line, now))
      upsert_cookie(out, std::move(*cookie), now);
  }
  return out;
}

bool merge_cookie_changes(CookieList &jar, const CookieList &before, const CookieList &after,
                          std::uint64_t now) {
  const CookieList original = jar;
  // An empty `after` is a run that ended with no cookies (one that reported none brings no
  // lines at all): the cookies it deleted go here too.
  for (const auto &cookie : after)
    upsert_cookie(jar, cookie, now);
  for (const auto &old : before) {
    const bool kept = std::any_of(after.begin(), after.end(),
                                  [&](const Cookie &c) { return same_cookie_identity(c, old); });
    if (kept)
      continue;
    // The run deleted it; the jar's copy goes only when nobody changed it meanwhile.
    if (std::find(jar.begin(), jar.end(), old) != jar.end()) {
      std::erase(jar, old);
    }
  }
  return jar != original;
}

std::vector<std::pair<std::string, std::vector<const Cookie *>>>
cookies_by_domain(const CookieList &jar) {
  std::set<std::string> domains;
  for (const auto &c : jar)
    domains.insert(c.domain);
  std::vector<std::pair<std::string, std::vector<const Cookie *>>> out;
  for (const auto &domain : domains) {
    std::vector<const Cookie *> cookies;
    for (const auto &c : jar) {
      if (c.domain == domain)
        cookies.push_back(&c);
    }
    std::stable_sort(cookies.begin(), cookies.end(), [](const Cookie *a, const Cookie *b) {
      if (a->path.size() != b->path.size())
        return a->path.size() > b->path.size();
      return a->name < b->name;
    });
    out.emplace_back(domain, std::move(cookies));
  }
  return out;
}

} // namespace selvor
