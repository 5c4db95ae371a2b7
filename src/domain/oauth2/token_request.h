#pragma once

#include "base/error.h"
#include "domain/records/auth.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// One request to an OAuth 2.0 token endpoint, as the grant's form builder made it.
struct OAuth2TokenRequest {
  std::string url;  // exactly as it is to be requested
  std::string body; // application/x-www-form-urlencoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::pair<std::string, std::string>> basic_auth; // client id, secret

  bool operator==(const OAuth2TokenRequest &) const = default;
};

// The token in an endpoint's answer (JSON object, or form pairs when it is not JSON), read at
// `now` (seconds since 1970), or the failure text for the user.
std::expected<OAuth2Token, Error> parse_oauth2_token_response(std::string_view body,
                                                              std::int64_t now);

} // namespace selvor
