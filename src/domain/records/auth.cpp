/*
 * Supplies the starting OAuth 2.0 state of a new record and the table of AuthState's secret
 * fields. Each table row pairs a dotted path with a small function that reaches the field, so code
 * can walk the secrets without naming the members.
 */
#include "domain/records/auth.h"

#include <array>

namespace selvor {

// A plain OAuth2State leaves redirect_uri empty; AuthState initialises its oauth2 member from
// here, so a new one has the default URI.
OAuth2State default_oauth2_state() {
  OAuth2State state;
  state.redirect_uri = std::string(default_oauth2_redirect_uri);
  return state;
}

namespace {

// Besides the fields storage always split, the OAuth 1.0 token and both EdgeGrid tokens are
// credentials too.
constexpr std::array<AuthSecretField, 16> secret_fields{{
    {"password", [](AuthState &a) -> std::string & { return a.password; }},
    {"token", [](AuthState &a) -> std::string & { return a.token; }},
    {"api_key_value", [](AuthState &a) -> std::string & { return a.api_key_value; }},
    {"oauth2.client_secret", [](AuthState &a) -> std::string & { return a.oauth2.client_secret; }},
    {"oauth2.token.access_token",
     [](AuthState &a) -> std::string & { return a.oauth2.token.access_token; }},
    {"oauth2.token.refresh_token",
     [](AuthState &a) -> std::string & { return a.oauth2.token.refresh_token; }},
    {"oauth2.token.id_token",
     [](AuthState &a) -> std::string & { return a.oauth2.token.id_token; }},
    {"aws_secret_key", [](AuthState &a) -> std::string & { return a.aws_secret_key; }},
    {"aws_session_token", [](AuthState &a) -> std::string & { return a.aws_session_token; }},
    {"oauth1_consumer_secret",
     [](AuthState &a) -> std::string & { return a.oauth1_consumer_secret; }},
    {"oauth1_token", [](AuthState &a) -> std::string & { return a.oauth1_token; }},
    {"oauth1_token_secret", [](AuthState &a) -> std::string & { return a.oauth1_token_secret; }},
    {"oauth1_private_key", [](AuthState &a) -> std::string & { return a.oauth1_private_key; }},
    {"edgegrid_access_token",
     [](AuthState &a) -> std::string & { return a.edgegrid_access_token; }},
    {"edgegrid_client_token",
     [](AuthState &a) -> std::string & { return a.edgegrid_client_token; }},
    {"edgegrid_client_secret",
     [](AuthState &a) -> std::string & { return a.edgegrid_client_secret; }},
}};

} // namespace

// The accessors return a reference into the AuthState they are given, so a caller can read a
// secret, clear it or put it back in place. The array's size is written out as 16 and must grow
// with the list.
std::span<const AuthSecretField> auth_secret_fields() { return secret_fields; }

} // namespace selvor
