#pragma once

#include "domain/records/auth.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

struct ImportedOAuth2Param {
  std::string name;
  std::string value;
  std::string send_in;
  std::string usage;
  bool enabled = true;
  bool operator==(const ImportedOAuth2Param &) const = default;
};

// Any format's auth, flattened, before it becomes an AuthState. `type` takes one vocabulary:
// "basic", "bearer", "apikey", "oauth1", "oauth2", "awsv4", "digest", "ntlm", "wsse",
// "edgegrid", "inherit", "none".
struct ImportedAuth {
  std::string type;
  std::string username;
  std::string password;
  std::string token;
  std::string key;
  std::string value;
  std::string placement;
  std::string grant_type;
  std::string authorization_url;
  std::string access_token_url;
  std::string callback_url;
  std::string client_id;
  std::string client_secret;
  std::string scope;
  std::string state;
  std::string refresh_token_url;
  std::string token_placement;
  std::string token_query_key;
  std::string token_source;
  std::vector<ImportedOAuth2Param> additional_parameters;
  std::optional<std::string> credentials_placement;
  std::optional<std::string> token_header_prefix;
  std::optional<bool> pkce;
  std::optional<bool> auto_fetch;
  std::optional<bool> auto_refresh;
  std::string aws_access_key;
  std::string aws_secret_key;
  std::string aws_session_token;
  std::string aws_region;
  std::string aws_service;
  std::string profile_name;
  std::string consumer_key;
  std::string consumer_secret;
  std::string access_token;
  std::string token_secret;
  std::string signature_method;
  std::string realm;
  std::string private_key;
  bool private_key_is_file = false;
  std::string oauth1_callback_url;
  std::string verifier;
  std::string timestamp;
  std::string nonce;
  std::string version;
  std::string oauth1_placement;
  bool include_body_hash = false;
  std::string domain;
  std::string edgegrid_access_token;
  std::string client_token;
  std::string edgegrid_client_secret;
  std::string base_url;
  std::string headers_to_sign;
  std::string max_body_size;
  std::string edgegrid_nonce;
  std::string edgegrid_timestamp;
  bool operator==(const ImportedAuth &) const = default;
};

ImportedAuth imported_auth_of_type(std::string type);

// "query" or "queryparams", any case, untrimmed.
bool is_query_placement(std::string_view text);

// One extra OAuth 2.0 parameter; none when its name is blank.
std::optional<OAuth2Param> convert_oauth2_param(const ImportedOAuth2Param &param);

// The OAuth 2.0 scheme; an unknown grant gives an unsupported scheme "oauth2 (grant)".
// `client_auth_default` is where client credentials go when the source does not say.
AuthState convert_imported_oauth2(const ImportedAuth &imported,
                                  OAuth2ClientAuth client_auth_default);

// The system's auth record of an imported one; "inherit" copies `inherited`, a word outside
// the vocabulary gives an unsupported scheme. Never fails.
AuthState convert_imported_auth(const ImportedAuth &imported, const AuthState &inherited,
                                OAuth2ClientAuth client_auth_default);

} // namespace selvor::importing
