#pragma once

#include "base/error.h"
#include "domain/oauth2/token_request.h"

#include <expected>
#include <string>

namespace selvor::transport {

// Posts one token request through the default client and reads the token from the answer.
// Blocks for up to 30 seconds: call it from background work only.
std::expected<OAuth2Token, Error> request_oauth2_token(OAuth2TokenRequest request);

} // namespace selvor::transport
