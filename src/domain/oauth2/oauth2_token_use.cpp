#include "domain/oauth2/oauth2_token_use.h"

#include "domain/text/blank.h"

namespace selvor {

std::string scheme_prefixed_token(std::string_view scheme, std::string_view token) {
  const auto space = find_unicode_white_space(token);
  if (space != std::string_view::npos && iequals_ascii(token.substr(0, space), scheme)) {
    return std::string(token);
  }
  return std::string(scheme) + " " + std::string(token);
}

std::optional<std::pair<std::string, std::string>>
oauth2_token_query_pair(const OAuth2State &state) {
  if (state.token_placement != TokenPlacement::query)
    return std::nullopt;
  std::string key(trim_unicode(state.token_query_key));
  if (key.empty())
    key = default_token_query_key();
  const std::string_view value =
      trim_unicode(state.token_source == OAuth2TokenSource::id_token ? state.token.id_token
                                                                     : state.token.access_token);
  if (value.empty())
    return std::nullopt;
  return std::make_pair(std::move(key), std::string(value));
}

std::optional<std::string> oauth2_typed_authorization_value(const OAuth2State &state) {
  const std::string_view token = trim_unicode(state.token.access_token);
  if (token.empty())
    return std::nullopt;
  std::string_view scheme = trim_unicode(state.token.token_type);
  if (scheme.empty())
    scheme = "Bearer";
  return scheme_prefixed_token(scheme, token);
}

std::optional<std::string> oauth2_authorization_value(const OAuth2State &state) {
  if (state.token_placement != TokenPlacement::header)
    return std::nullopt;
  const std::string_view prefix = trim_unicode(state.token_header_prefix);
  if (prefix.empty() && state.token_source == OAuth2TokenSource::access_token) {
    return oauth2_typed_authorization_value(state);
  }
  const std::string_view token =
      trim_unicode(state.token_source == OAuth2TokenSource::id_token ? state.token.id_token
                                                                     : state.token.access_token);
  if (token.empty())
    return std::nullopt;
  return std::string(prefix.empty() ? "Bearer" : prefix) + " " + std::string(token);
}

} // namespace selvor
