#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

enum class AuthKind : std::uint8_t {
  none,
  basic,
  bearer,
  api_key,
  oauth2,
  oauth1,
  aws_sig_v4,
  digest,
  ntlm,
  wsse,
  akamai_edgegrid
};
SELVOR_ENUM_TEXTS(AuthKind, "none", "basic", "bearer", "api_key", "oauth2", "oauth1", "aws_sig_v4",
                  "digest", "ntlm", "wsse", "akamai_edgegrid");

enum class ApiKeyLocation : std::uint8_t { header, query };
SELVOR_ENUM_TEXTS(ApiKeyLocation, "header", "query");

enum class OAuth1SignatureMethod : std::uint8_t {
  hmac_sha1,
  hmac_sha256,
  hmac_sha512,
  rsa_sha1,
  rsa_sha256,
  rsa_sha512,
  plaintext
};
SELVOR_ENUM_TEXTS(OAuth1SignatureMethod, "hmac_sha1", "hmac_sha256", "hmac_sha512", "rsa_sha1",
                  "rsa_sha256", "rsa_sha512", "plaintext");

enum class ParamPlacement : std::uint8_t { header, query, body };
SELVOR_ENUM_TEXTS(ParamPlacement, "header", "query", "body");

enum class OAuth2GrantType : std::uint8_t {
  authorization_code,
  client_credentials,
  password,
  implicit
};
SELVOR_ENUM_TEXTS(OAuth2GrantType, "authorization_code", "client_credentials", "password",
                  "implicit");

enum class OAuth2ClientAuth : std::uint8_t { body, basic_header };
SELVOR_ENUM_TEXTS(OAuth2ClientAuth, "body", "basic_header");

enum class TokenPlacement : std::uint8_t { header, query };
SELVOR_ENUM_TEXTS(TokenPlacement, "header", "query");

enum class OAuth2TokenSource : std::uint8_t { access_token, id_token };
SELVOR_ENUM_TEXTS(OAuth2TokenSource, "access_token", "id_token");

enum class OAuth2ParamStage : std::uint8_t { authorization, token, refresh };
SELVOR_ENUM_TEXTS(OAuth2ParamStage, "authorization", "token", "refresh");

inline constexpr std::string_view default_oauth2_redirect_uri = "http://127.0.0.1:8788/callback";

// An extra parameter of one request of the OAuth 2.0 flow.
struct OAuth2Param {
  OAuth2ParamStage stage = OAuth2ParamStage::token;
  std::string name;
  std::string value;
  ParamPlacement placement = ParamPlacement::body;
  bool enabled = true;

  bool operator==(const OAuth2Param &) const = default;
};

// The token last obtained.
struct OAuth2Token {
  std::string access_token;
  std::string token_type;
  std::string refresh_token;
  // Whole seconds since the Unix epoch; none when the answer gave no lifetime.
  std::optional<std::int64_t> expires_at;
  std::string scope;
  std::string id_token;

  bool operator==(const OAuth2Token &) const = default;
};

// Member defaults are what a present `oauth2` object gives an absent key; a new record comes
// from default_oauth2_state(), which differs only in `redirect_uri`.
struct OAuth2State {
  OAuth2GrantType grant_type = OAuth2GrantType::authorization_code;
  std::string authorize_url;
  std::string access_token_url;
  std::string client_id;
  std::string client_secret;
  std::string redirect_uri;
  std::string scope;
  std::string state;
  bool pkce = true;
  OAuth2ClientAuth client_auth = OAuth2ClientAuth::body;
  std::string refresh_token_url;
  TokenPlacement token_placement = TokenPlacement::header;
  // Empty means "Bearer".
  std::string token_header_prefix;
  std::string token_query_key = "access_token";
  OAuth2TokenSource token_source = OAuth2TokenSource::access_token;
  bool auto_fetch = true;
  bool auto_refresh = false;
  std::vector<OAuth2Param> params;
  OAuth2Token token;

  bool operator==(const OAuth2State &) const = default;
};

OAuth2State default_oauth2_state();

// The folder or collection an inherited auth comes from, by name (empty when the reader knew
// none). Only shown: two marks are equal whatever they name, so a renamed folder or a copy read
// without its folder chain is still the same request.
struct AuthOrigin {
  std::string name{};
  bool operator==(const AuthOrigin &) const { return true; }
};

// Every scheme's fields side by side, so switching the scheme loses nothing.
struct AuthState {
  AuthKind kind = AuthKind::none;
  std::string username;
  std::string password;
  std::string token;
  std::string api_key_name;
  std::string api_key_value;
  ApiKeyLocation api_key_location = ApiKeyLocation::header;
  OAuth2State oauth2 = default_oauth2_state();
  std::string aws_access_key;
  std::string aws_secret_key;
  std::string aws_session_token;
  std::string aws_region;
  std::string aws_service;
  std::string aws_profile_name;
  std::string oauth1_consumer_key;
  std::string oauth1_consumer_secret;
  std::string oauth1_token;
  std::string oauth1_token_secret;
  OAuth1SignatureMethod oauth1_signature_method = OAuth1SignatureMethod::hmac_sha1;
  std::string oauth1_realm;
  std::string oauth1_private_key;
  bool oauth1_private_key_is_file = false;
  std::string oauth1_callback_url;
  std::string oauth1_verifier;
  std::string oauth1_timestamp;
  std::string oauth1_nonce;
  std::string oauth1_version;
  ParamPlacement oauth1_placement = ParamPlacement::header;
  bool oauth1_include_body_hash = false;
  std::string ntlm_domain;
  std::string edgegrid_access_token;
  std::string edgegrid_client_token;
  std::string edgegrid_client_secret;
  std::string edgegrid_base_url;
  std::string edgegrid_headers_to_sign;
  std::string edgegrid_max_body_size;
  std::string edgegrid_nonce;
  std::string edgegrid_timestamp;
  // A scheme read from a file or an import that cannot be applied; `kind` is then none.
  std::string unsupported_scheme;
  // Set while the request's file says `auth: inherit`: the fields above are a copy of what the
  // folder or collection named here gives. Kept in memory only: the file keeps its `inherit`,
  // and choosing a scheme makes the auth the request's own.
  std::optional<AuthOrigin> inherited_from{};

  bool operator==(const AuthState &) const = default;
};

inline AuthState clone_auth_state(const AuthState &auth) { return auth; }
inline OAuth2State clone_oauth2_state(const OAuth2State &state) { return state; }

// A text field of an AuthState that holds a secret, named by its dotted path in the record
// ("password", "oauth2.token.access_token"). Storage keeps these out of shared files.
struct AuthSecretField {
  std::string_view path;
  std::string &(*field)(AuthState &);
};

std::span<const AuthSecretField> auth_secret_fields();

} // namespace selvor
