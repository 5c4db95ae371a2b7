#pragma once

#include "base/error.h"
#include "core/transport/exchange_cookie_store.h"
#include "core/transport/http_client.h"
#include "domain/records/request.h"
#include "domain/response/response_record.h"

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::transport {

// Why a request whose body is a file that no one chose is not sent.
inline constexpr std::string_view no_body_file_text = "Not sent: no file is chosen for the body";

// Builds the outgoing request from an expanded RequestState, signs it for its scheme, sends
// it and answers a Digest or NTLM challenge once. Blocks the calling thread.
std::expected<HttpResponse, Error>
send_with_auth(const RequestState &request,
               const std::shared_ptr<ExchangeCookieStore> &cookie_store,
               const SendOptions &options = {});

struct ExchangeResult {
  ResponseRecord record;
  // The cookies the exchange ended with; none when it ran without a cookie store.
  std::optional<std::vector<std::string>> cookie_lines;
  // The header lines the final request went with, for the response's scripts only: they may
  // hold a credential, so they are kept out of the record, which a history stores.
  std::vector<HeaderPair> sent_headers;
};

// "Redirect not followed: …" when the chain went past the request's limit of redirects.
std::optional<std::string> redirect_limit_note(const HttpResponse &response);

// One exchange, never failing as a call: every failure is a record with `error` set.
ExchangeResult perform_exchange(const RequestState &request,
                                std::optional<std::vector<std::string>> cookie_lines,
                                const SendOptions &options = {});

// The PEM file an OAuth 1.0 RSA signature of this authentication reads, if any.
std::optional<std::string> oauth1_private_key_file(const AuthState &auth);

// Response header pairs for display: a value with a byte that is not tab or printable ASCII
// becomes "<binary>".
std::vector<HeaderPair> response_header_pairs(const HeaderList &headers);

} // namespace selvor::transport
