#pragma once

#include "core/transport/http_client.h"
#include "domain/cookie/cookie_jar.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace selvor::transport {

// The cookies of one exchange: handed to the HTTP client, which asks it for the Cookie header
// of every hop and gives it every Set-Cookie value it receives.
class ExchangeCookieStore final : public CookieStoreHooks {
public:
  explicit ExchangeCookieStore(CookieList cookies) : cookies_(std::move(cookies)) {}

  // None when the matching cookies' text holds a control byte: no header is better than one
  // that would be cut or split.
  std::optional<std::string> cookie_header_for_url(const std::string &url) override;
  // Only values of tab and printable ASCII are stored; others are ignored.
  void store_set_cookie(const std::string &url, std::string_view value) override;

  CookieList cookies() const;

private:
  mutable std::mutex mutex_;
  CookieList cookies_;
};

// A store holding the cookies of `lines`, read now; lines that do not read are skipped.
std::shared_ptr<ExchangeCookieStore> jar_from_cookie_lines(const std::vector<std::string> &lines);
// One line per cookie of the store not yet expired, in store order.
std::vector<std::string> jar_cookie_lines(const ExchangeCookieStore &store);

} // namespace selvor::transport
