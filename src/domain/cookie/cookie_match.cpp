#include "domain/cookie/cookie_match.h"

#include "domain/cookie/cookie_date.h"
#include "domain/text/blank.h"
#include "domain/url/secure_context.h"
#include "platform/shared_library.h"

#include <libpsl.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace selvor {

namespace {

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool host_domain_matches(std::string_view host, std::string_view domain, bool host_is_ip) {
  if (host == domain)
    return true;
  return !host_is_ip && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// The public suffix list and the one call that reads it, from the library opened with the
// first cookie rather than at start (it brings two libraries of its own).
struct SuffixList {
  const psl_ctx_t *list = nullptr;
  decltype(&::psl_is_public_suffix2) is_public_suffix2 = nullptr;
};

SuffixList load_suffix_list() {
  auto library = platform::SharedLibrary::open("libpsl.so.5", "to match cookies to domains");
  if (!library)
    return {};
  decltype(&::psl_latest) latest = nullptr;
  decltype(&::psl_builtin) builtin = nullptr;
  SuffixList found;
  if (!library->bind(latest, "psl_latest") || !library->bind(builtin, "psl_builtin") ||
      !library->bind(found.is_public_suffix2, "psl_is_public_suffix2"))
    return {};
  found.list = latest(nullptr);
  if (found.list == nullptr)
    found.list = builtin();
  return found;
}

const SuffixList &suffix_list() {
  // Loaded once; the list is only read afterwards, from any thread.
  static const SuffixList list = load_suffix_list();
  return list;
}

} // namespace

bool is_public_suffix(std::string_view domain) {
  const std::string text(domain);
  if (const SuffixList &suffixes = suffix_list(); suffixes.list != nullptr) {
    return suffixes.is_public_suffix2(suffixes.list, text.c_str(), PSL_TYPE_ANY) != 0;
  }
  // Without a list only top-level labels are known to be suffixes.
  return text.find('.') == std::string::npos;
}

std::string default_cookie_path(std::string_view path) {
  if (path.empty() || path.front() != '/')
    return "/";
  const auto last = path.rfind('/');
  if (last == 0)
    return "/";
  return std::string(path.substr(0, last));
}

bool cookie_domain_matches(const Cookie &cookie, std::string_view host, bool host_is_ip) {
  if (cookie.host_only)
    return host == cookie.domain;
  return host_domain_matches(host, cookie.domain, host_is_ip);
}

bool cookie_path_matches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path == cookie_path)
    return true;
  if (!request_path.starts_with(cookie_path))
    return false;
  return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

std::optional<Cookie> parse_set_cookie(std::string_view header, std::string_view request_url,
                                       std::uint64_t now) {
  const auto url = url::parse_url(request_url);
  if (!url || !url->host)
    return std::nullopt;
  const std::string host = ascii_lower(url->host_text());
  const bool host_is_ip = url->host_is_ip();

  const auto pieces = split(header, ';');
  const auto eq = pieces[0].find('=');
  if (eq == std::string_view::npos)
    return std::nullopt;
  Cookie cookie;
  cookie.name = std::string(trim_unicode(pieces[0].substr(0, eq)));
  if (cookie.name.empty())
    return std::nullopt;
  cookie.value = std::string(trim_unicode(pieces[0].substr(eq + 1)));
  cookie.domain = host;
  cookie.host_only = true;
  cookie.path = default_cookie_path(url->pathname());
  cookie.created_at = now;

  std::optional<std::int64_t> max_age;
  std::optional<std::uint64_t> expires;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const auto piece_eq = pieces[i].find('=');
    const std::string name = ascii_lower(trim_unicode(pieces[i].substr(0, piece_eq)));
    const std::string_view value =
        piece_eq == std::string_view::npos ? "" : trim_unicode(pieces[i].substr(piece_eq + 1));
    if (name.empty())
      continue;
    if (name == "domain") {
      std::string_view d = value;
      while (d.starts_with('.'))
        d.remove_prefix(1);
      if (d.empty())
        continue;
      const std::string domain = ascii_lower(d);
      if (!host_domain_matches(host, domain, host_is_ip))
        return std::nullopt;
      // A public suffix may only name the host itself, and then the cookie stays host-only:
      // a cookie for "com" would otherwise go to every .com site (a Domain the response's
      // host cannot vouch for).
      if (!host_is_ip && is_public_suffix(domain)) {
        if (domain != host)
          return std::nullopt;
        cookie.domain = host;
        cookie.host_only = true;
        continue;
      }
      cookie.domain = domain;
      cookie.host_only = false;
    } else if (name == "path") {
      if (!value.empty() && value.front() == '/')
        cookie.path = std::string(value);
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.http_only = true;
    } else if (name == "samesite") {
      cookie.same_site = std::string(value);
    } else if (name == "max-age") {
      std::int64_t n = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec == std::errc() && ptr == value.data() + value.size() && !value.empty()) {
        max_age = n;
      } else {
        max_age.reset();
      }
    } else if (name == "expires") {
      expires = parse_cookie_expires(value);
    }
  }
  if (max_age) {
    if (*max_age <= 0) {
      cookie.expires_at = 0;
    } else {
      constexpr auto top = std::numeric_limits<std::uint64_t>::max();
      const auto age = static_cast<std::uint64_t>(*max_age);
      const std::uint64_t ms = age > top / 1000 ? top : age * 1000;
      cookie.expires_at = ms > top - now ? top : now + ms;
    }
  } else {
    cookie.expires_at = expires;
  }
  return cookie;
}

bool cookie_matches_url(const Cookie &cookie, const url::Url &url, std::uint64_t now) {
  if (cookie.expires_at && now >= *cookie.expires_at)
    return false;
  if (!url.host)
    return false;
  if (!cookie_domain_matches(cookie, ascii_lower(url.host_text()), url.host_is_ip()))
    return false;
  if (cookie.secure && !is_trustworthy_url(url))
    return false;
  return cookie_path_matches(url.pathname(), cookie.path);
}

std::vector<const Cookie *> cookies_for_url(const std::vector<Cookie> &jar, std::string_view url,
                                            std::uint64_t now) {
  std::vector<const Cookie *> out;
  const auto parsed = url::parse_url(url);
  if (!parsed)
    return out;
  for (const auto &cookie : jar) {
    if (cookie_matches_url(cookie, *parsed, now))
      out.push_back(&cookie);
  }
  // The Cookie header's order, not the jar's: longer paths first, then older cookies, so a
  // server that reads the first of two same-named cookies gets the more specific one.
  std::stable_sort(out.begin(), out.end(), [](const Cookie *a, const Cookie *b) {
    if (a->path.size() != b->path.size())
      return a->path.size() > b->path.size();
    return a->created_at < b->created_at;
  });
  return out;
}

std::optional<std::string> cookie_header_for_url(const std::vector<Cookie> &jar,
                                                 std::string_view url, std::uint64_t now) {
  const auto cookies = cookies_for_url(jar, url, now);
  if (cookies.empty())
    return std::nullopt;
  std::string out;
  for (const Cookie *cookie : cookies) {
    if (!out.empty())
      out += "; ";
    out += cookie->name + "=" + cookie->value;
  }
  return out;
}

} // namespace selvor
