#pragma once

#include "domain/records/auth.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvor {

inline constexpr std::string_view default_token_query_key() { return "access_token"; }

// The (key, token) pair when the stored token goes in the query.
std::optional<std::pair<std::string, std::string>>
oauth2_token_query_pair(const OAuth2State &state);
// The Authorization value when the stored token goes in a header.
std::optional<std::string> oauth2_authorization_value(const OAuth2State &state);
// The access token under its token type ("Bearer" when none).
std::optional<std::string> oauth2_typed_authorization_value(const OAuth2State &state);

// `scheme` + " " + `token`, unless the token already begins with the scheme word.
std::string scheme_prefixed_token(std::string_view scheme, std::string_view token);

} // namespace selvor
