/*
 * Sends the requests that scripts make and gives scripts the response in their own record type. A
 * send checks the URL's scheme, runs the exchange with a copy of the current cookies, and keeps
 * the cookies that come back for the next send. The mutex guards those cookies only.
 */
#include "app/script/script_sender.h"

#include "app/transport/exchange.h"

namespace selvor::app {

std::optional<std::string> refused_url_scheme(std::string_view url) {
  std::size_t start = url.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos)
    return std::nullopt;
  url.remove_prefix(start);
  std::size_t sep = url.find("://");
  if (sep == std::string_view::npos)
    return std::nullopt; // the transport reads a text without a scheme as http
  std::string scheme(url.substr(0, sep));
  // Schemes are compared in lower case, so "HTTPS" passes; 'H' is 72, and 72 + 32 is 'h'.
  for (char &c : scheme)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  if (scheme == "http" || scheme == "https")
    return std::nullopt;
  return "Unsupported URL scheme \"" + scheme + "\": only http and https can be sent";
}

// `cancel` is kept as a plain pointer and must outlive the sender's last send.
ScriptRequestSender::ScriptRequestSender(std::optional<std::vector<std::string>> cookie_lines,
                                         const std::atomic<bool> *cancel)
    : cookie_lines_(std::move(cookie_lines)), cancel_(cancel) {}

std::optional<std::vector<std::string>> ScriptRequestSender::cookie_lines() const {
  std::lock_guard lock(mutex_);
  return cookie_lines_;
}

domain::script::ExchangeResponse exchange_response_of(const ResponseRecord &r) {
  domain::script::ExchangeResponse out;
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

std::expected<domain::script::ExchangeResponse, std::string>
ScriptRequestSender::send(const RequestState &request) {
  if (auto refused = refused_url_scheme(request.url))
    return std::unexpected(*refused);
  RequestState plain = request;
  // The copy goes out without the request's own scripts and assertions.
  plain.runtime = {};
  transport::SendOptions options;
  options.cancel = cancel_;
  auto result = transport::perform_exchange(std::move(plain), cookie_lines(), options);
  if (result.record.error)
    return std::unexpected(*result.record.error);
  // A failed exchange has returned by now, so it leaves the cookies alone. The lock is not held
  // during the exchange, so `cookie_lines()` need not wait for the network.
  if (result.cookie_lines) {
    std::lock_guard lock(mutex_);
    cookie_lines_ = std::move(result.cookie_lines);
  }
  return exchange_response_of(result.record);
}

} // namespace selvor::app
