#pragma once

#include "base/error.h"
#include "domain/dynamic/random_source.h"
#include "domain/oauth2/token_request.h"
#include "domain/records/auth.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// What one browser run of the flow keeps: its state and PKCE code verifier (either empty).
struct OAuth2FlowRun {
  std::string state;
  std::string code_verifier;

  bool operator==(const OAuth2FlowRun &) const = default;
};

struct OAuth2CallbackTarget {
  std::string host; // "127.0.0.1" or "::1"
  std::string path;
  std::uint16_t port = 0;

  bool operator==(const OAuth2CallbackTarget &) const = default;
};

struct OAuth2CallbackQuery {
  std::string code;
  std::string state;
  std::string error;
  std::string error_description;

  bool operator==(const OAuth2CallbackQuery &) const = default;
};

struct ImplicitCallback {
  OAuth2Token token;
  std::string state;
};

// A run's state (the fixed one, or 32 random bytes in URL-safe Base64) and code verifier
// (32 random bytes the same way, only for PKCE on a non-implicit grant).
OAuth2FlowRun make_oauth2_flow_run(const OAuth2State &settings, const RandomFill &random);
// RFC 7636 S256: URL-safe Base64 without padding of the SHA-256 of the verifier.
std::string pkce_code_challenge(std::string_view verifier);

std::expected<std::string, Error> oauth2_authorize_url(const OAuth2State &settings,
                                                       const OAuth2FlowRun &run);
std::expected<OAuth2CallbackTarget, Error> check_oauth2_callback_url(std::string_view url);
OAuth2CallbackQuery parse_oauth2_callback_query(std::string_view target);
std::expected<ImplicitCallback, Error> parse_implicit_callback(std::string_view target,
                                                               std::int64_t now);

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::expected<OAuth2TokenRequest, Error>
oauth2_code_form(const OAuth2State &settings, std::string_view code, const OAuth2FlowRun &run);
std::expected<OAuth2TokenRequest, Error> oauth2_password_form(const OAuth2State &settings,
                                                              std::string_view username,
                                                              std::string_view password);
std::expected<OAuth2TokenRequest, Error>
oauth2_client_credentials_form(const OAuth2State &settings);
std::expected<OAuth2TokenRequest, Error> oauth2_refresh_form(const OAuth2State &settings);
std::expected<OAuth2TokenRequest, Error>
build_oauth2_token_request(const OAuth2State &settings, FormFields fields, OAuth2ParamStage stage);

} // namespace selvor
