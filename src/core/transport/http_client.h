#pragma once

#include "base/error.h"
#include "domain/records/request_settings.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::transport {

// What a client asks of a cookie store on every hop of an exchange, redirects included.
// Called from the thread that sends; implementations lock as they need.
class CookieStoreHooks {
public:
  virtual ~CookieStoreHooks() = default;
  // The Cookie header value for a request to `url`, or none when no cookie matches.
  virtual std::optional<std::string> cookie_header_for_url(const std::string &url) = 0;
  // One Set-Cookie value received in answer to a request to `url`.
  virtual void store_set_cookie(const std::string &url, std::string_view value) = 0;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method; // a valid token, as it goes on the wire
  std::string url;
  HeaderList headers; // in send order; repeated names are all sent
  std::optional<std::string> body;
  // Whole seconds for the whole exchange, redirects included; 0 means none.
  std::uint64_t timeout_secs = 0;
  // For long transfers: seconds to connect, and seconds without a byte before the exchange
  // fails; 0 means none.
  std::uint64_t connect_timeout_secs = 0;
  std::uint64_t stall_timeout_secs = 0;
};

// Receives the final response of an exchange as it arrives, from the sending thread: the
// head once, then the body in pieces. Redirect hops and 1xx heads never reach it.
class ResponseSink {
public:
  virtual ~ResponseSink() = default;
  virtual void head(std::uint16_t status,
                    const std::vector<std::pair<std::string, std::string>> &headers) = 0;
  // False ends the exchange (it then fails as cancelled).
  virtual bool chunk(std::string_view bytes) = 0;
};

struct SendOptions {
  // Set from another thread to end the exchange; it then fails with "The request was
  // cancelled".
  const std::atomic<bool> *cancel = nullptr;
  // The most body bytes held in memory; a larger response fails with a message.
  std::uint64_t max_body_bytes = 1ull << 30;
  // When set, the final response's body goes to the sink instead of into the response.
  ResponseSink *sink = nullptr;
  // Asked before a redirect carries the request body on to another origin (a 307 or 308, or
  // a 301 or 302 of a method other than POST), with the URL it came from and the one it
  // leads to; a text stops the exchange there, with that text as its error.
  std::function<std::optional<std::string>(const std::string &from, const std::string &to)>
      body_to_new_origin;
  // Whether the response carries the request head as sent: the library then reports its whole
  // exchange to us, a few microseconds a send, paid only by a send whose script reads it.
  bool keep_sent_headers = false;
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::string http_version; // "1.1", "2"
  HeaderList headers;       // names in lower case, in received order
  // The header lines of the final request as sent, the library's own among them, in order.
  HeaderList sent_headers;
  std::string body; // the bytes as received (decoded from gzip/deflate/br)
  std::string url;  // the URL of the last hop
  std::uint32_t redirects = 0;
  // This response is a redirect that was not followed because the limit was reached.
  bool redirect_limit_reached = false;
  // The body went to the options' sink.
  bool streamed = false;
};

// A shared handle on one HTTP client; copies share its connection pool.
class HttpClient {
public:
  // The process-wide client: redirects up to 10, certificate checks on, the system's
  // proxy settings, no cookie store. Made once, safe to use from any thread.
  static HttpClient default_client();

  // The client a request uses: the default one when nothing in `settings` or the store
  // calls for another, or one built for this exchange. A `ca_file` (PEM) holds the only
  // certificate authorities the client trusts, in place of the system's.
  static std::expected<HttpClient, Error>
  build(const RequestSettings &settings, std::shared_ptr<CookieStoreHooks> cookie_store = nullptr,
        std::string ca_file = {});

  // Blocks until the response has been read whole, or fails with a message for the user.
  std::expected<HttpResponse, Error> send(const HttpRequest &request,
                                          const SendOptions &options = {}) const;

  bool is_default() const;

  struct State;

private:
  explicit HttpClient(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

} // namespace selvor::transport
