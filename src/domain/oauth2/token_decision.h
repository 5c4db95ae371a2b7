#pragma once

#include "domain/records/auth.h"

#include <cstdint>

namespace selvor {

enum class OAuth2TokenStep : std::uint8_t { none, refresh, fetch };

// What a send does about the stored token first, at `now` (seconds since 1970): refresh an
// expired token that has a refresh token and may be refreshed, fetch a missing or expired one
// of a grant that needs no browser, or nothing.
OAuth2TokenStep oauth2_token_decision(const OAuth2State &state, std::int64_t now);

// "expired", "{}s", "{}m", "{}h" or "{}d".
std::string format_expires_in(std::int64_t seconds);

} // namespace selvor
