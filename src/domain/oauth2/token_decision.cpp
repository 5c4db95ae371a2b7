#include "domain/oauth2/token_decision.h"

#include "domain/text/blank.h"

#include <fmt/format.h>

namespace selvor {

OAuth2TokenStep oauth2_token_decision(const OAuth2State &state, std::int64_t now) {
  const auto &token = state.token;
  const bool expired = token.expires_at && *token.expires_at - now < 1;
  if (expired && state.auto_refresh && !is_blank(token.refresh_token))
    return OAuth2TokenStep::refresh;
  const std::string &sent =
      state.token_source == OAuth2TokenSource::id_token ? token.id_token : token.access_token;
  const bool fetchable = state.grant_type == OAuth2GrantType::client_credentials ||
                         state.grant_type == OAuth2GrantType::password;
  if ((is_blank(sent) || expired) && state.auto_fetch && fetchable)
    return OAuth2TokenStep::fetch;
  return OAuth2TokenStep::none;
}

std::string format_expires_in(std::int64_t s) {
  if (s < 1)
    return "expired";
  if (s < 60)
    return fmt::format("{}s", s);
  if (s < 3600)
    return fmt::format("{}m", s / 60);
  if (s < 86400)
    return fmt::format("{}h", s / 3600);
  return fmt::format("{}d", s / 86400);
}

} // namespace selvor
