/*
 * Holds the cookies of an exchange behind a mutex and converts them from and to text lines.
 * Lookups and updates work on the one list under the lock, and the matching rules come from the
 * cookie domain functions.
 */
#include "core/transport/exchange_cookie_store.h"

#include "domain/cookie/cookie_match.h"

namespace selvor::transport {

std::optional<std::string> ExchangeCookieStore::cookie_header_for_url(const std::string &url) {
  std::optional<std::string> header;
  {
    // Held only for the lookup; the check below works on a local copy.
    std::lock_guard lock(mutex_);
    header = selvor::cookie_header_for_url(cookies_, url, cookie_clock_now());
  }
  // A script may store a value with a line break: sent, it would start headers of its own.
  if (header)
    for (unsigned char c : *header)
      if ((c < 32 && c != '\t') || c == 127)
        return std::nullopt;
  return header;
}

void ExchangeCookieStore::store_set_cookie(const std::string &url, std::string_view value) {
  // Stricter than the check on sending: bytes above 126 are refused too, and the cookie is dropped
  // without an error.
  for (unsigned char c : value)
    if (c != '\t' && (c < 32 || c > 126))
      return;
  std::lock_guard lock(mutex_);
  selvor::store_set_cookie(cookies_, value, url, cookie_clock_now());
}

CookieList ExchangeCookieStore::cookies() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

std::shared_ptr<ExchangeCookieStore> jar_from_cookie_lines(const std::vector<std::string> &lines) {
  CookieList cookies;
  auto now = cookie_clock_now();
  // Lines that do not parse are skipped.
  for (const auto &line : lines)
    if (auto cookie = parse_cookie_line(line, now))
      cookies.push_back(std::move(*cookie));
  return std::make_shared<ExchangeCookieStore>(std::move(cookies));
}

std::vector<std::string> jar_cookie_lines(const ExchangeCookieStore &store) {
  return selvor::jar_cookie_lines(store.cookies(), cookie_clock_now());
}

} // namespace selvor::transport
