/*
 * Performs the HTTP exchanges that scripts ask for, with cookies from a shared jar.
 * ScriptRequestSender::send checks the scheme, drops the request's own runtime and goes through
 * exchange_with_jar, then hands back either a response in the scripts' form or the error text. The
 * jar is read before the exchange and written after it, so a later call in the same script sees
 * the cookies of an earlier one.
 */
#include "features/request/send/script_sender.h"

#include "core/transport/exchange.h"
#include "domain/text/ascii.h"

namespace selvor::app {

std::optional<std::string> refused_url_scheme(std::string_view url) {
  std::size_t start = url.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos)
    return std::nullopt;
  url.remove_prefix(start);
  std::size_t sep = url.find("://");
  if (sep == std::string_view::npos)
    return std::nullopt; // the transport reads a text without a scheme as http
  const std::string scheme = ascii_lower(url.substr(0, sep));
  if (scheme == "http" || scheme == "https")
    return std::nullopt;
  return "Unsupported URL scheme \"" + scheme + "\": only http and https can be sent";
}

// `cancel` is not owned: the flag must outlive the sender.
ScriptRequestSender::ScriptRequestSender(std::shared_ptr<script::SharedCookieJar> jar,
                                         const std::atomic<bool> *cancel)
    : jar_(std::move(jar)), cancel_(cancel) {}

ResponseRecord exchange_with_jar(const RequestState &request, script::SharedCookieJar &jar,
                                 const std::atomic<bool> *cancel) {
  transport::SendOptions options;
  options.cancel = cancel;
  auto lines = jar_cookie_lines(jar.copy(), cookie_clock_now());
  auto result = transport::perform_exchange(request, std::move(lines), options);
  // An exchange that reports no cookie lines leaves the jar as it was.
  if (result.cookie_lines)
    jar.with([&](CookieList &cookies) { cookies = store_response_cookies(*result.cookie_lines); });
  return std::move(result.record);
}

script::ExchangeResponse exchange_response_of(const ResponseRecord &r) {
  script::ExchangeResponse out;
  out.status = r.status;
  out.status_text = r.status_text;
  out.headers = r.headers;
  out.body_text = r.body;
  out.duration_ms = r.duration_ms;
  out.size = r.size_bytes;
  out.test_results = r.test_results;
  out.error = r.error;
  return out;
}

std::expected<script::ExchangeResponse, Error>
ScriptRequestSender::send(const RequestState &request) {
  if (auto refused = refused_url_scheme(request.url))
    return std::unexpected(*refused);
  RequestState plain = request;
  // The call is the bare exchange: scripts and assertions carried by the given request do not go
  // along.
  plain.runtime = {};
  ResponseRecord record = exchange_with_jar(plain, *jar_, cancel_);
  // A failed exchange becomes the error value, so a response returned from here has no `error`
  // set.
  if (record.error)
    return std::unexpected(*record.error);
  return exchange_response_of(record);
}

} // namespace selvor::app
