#include "core/transport/oauth2_token.h"

#include "base/try.h"
#include "core/transport/http_client.h"
#include "domain/crypto/digest.h"
#include "domain/text/base64.h"

#include <fmt/format.h>

#include <chrono>

namespace selvor::transport {

std::expected<OAuth2Token, Error> request_oauth2_token(OAuth2TokenRequest request) {
  auto client = SELVOR_TRY(HttpClient::build(RequestSettings{}));
  HttpRequest http;
  http.method = "POST";
  http.url = std::move(request.url);
  http.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                  {"Accept", "application/json"}};
  http.body = std::move(request.body);
  http.timeout_secs = 30;
  // The client logs no headers and shows none of a token request, so the Basic value needs no
  // sensitive mark.
  if (request.basic_auth)
    http.headers.emplace_back(
        "Authorization",
        "Basic " + base64_standard(request.basic_auth->first + ":" + request.basic_auth->second));
  for (auto &header : request.headers)
    http.headers.push_back(std::move(header));

  auto response = SELVOR_TRY(client.send(http));
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  // Read as the bytes came, without a charset step: a token answer is JSON or a form, both
  // UTF-8 on the wire, and the client has no decoder for other charsets.
  auto token = parse_oauth2_token_response(response.body, now);
  bool success = response.status >= 200 && response.status <= 299;
  if (!token && !success)
    return std::unexpected(
        fmt::format("token endpoint returned {} — {}", response.status, token.error()));
  return token;
}

} // namespace selvor::transport
