/*
 * Turns a flattened ImportedAuth into the AuthState record. convert_imported_auth picks the scheme
 * by its trimmed, lower-cased type word and copies the members that scheme uses, handing OAuth 1.0
 * and OAuth 2.0 to converters of their own, which also settle defaults for what the source left
 * out. A type, grant or signature method that isn't recognised doesn't fail: it becomes an
 * unsupported scheme carrying the source's wording, which a caller can report. Nothing is kept
 * between calls.
 */
#include "domain/import/imported_auth.h"

#include "domain/auth/simple_auth.h"
#include "domain/signing/oauth1.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <fmt/format.h>

namespace selvor::importing {
namespace {

std::string lower_trimmed(std::string_view text) { return ascii_lower(trim_unicode(text)); }

// Empty or unrecognised text means the body, so a parameter is kept even when its placement can't
// be read.
ParamPlacement oauth2_send_in(std::string_view text) {
  const std::string t = lower_trimmed(text);
  if (t == "header" || t == "headers")
    return ParamPlacement::header;
  if (t == "url" || t == "query" || t == "queryparams")
    return ParamPlacement::query;
  return ParamPlacement::body;
}

// Takes the short word and the longer spelling alike: "RefreshTokenRequest" is lower-cased and
// gives refresh. Other text, empty included, assigns the parameter to the token stage.
OAuth2ParamStage oauth2_usage(std::string_view text) {
  const std::string t = lower_trimmed(text);
  if (t == "authorization" || t == "authorizationrequest")
    return OAuth2ParamStage::authorization;
  if (t == "refresh" || t == "refreshtokenrequest")
    return OAuth2ParamStage::refresh;
  return OAuth2ParamStage::token;
}

// A blank signature method means HMAC-SHA1. One that can't be parsed returns before any member is
// copied, so "FOO" gives the unsupported scheme "oauth1 (FOO)".
AuthState convert_oauth1(const ImportedAuth &in) {
  const std::string_view method_text = trim_unicode(in.signature_method);
  std::optional<OAuth1SignatureMethod> method = OAuth1SignatureMethod::hmac_sha1;
  if (!method_text.empty())
    method = signing::parse_oauth1_signature_method(method_text);
  if (!method)
    return unsupported_auth_state(fmt::format("oauth1 ({})", method_text));
  AuthState out;
  out.kind = AuthKind::oauth1;
  out.oauth1_signature_method = *method;
  out.oauth1_consumer_key = in.consumer_key;
  out.oauth1_consumer_secret = in.consumer_secret;
  out.oauth1_token = in.access_token;
  out.oauth1_token_secret = in.token_secret;
  out.oauth1_realm = in.realm;
  out.oauth1_private_key = in.private_key;
  out.oauth1_callback_url = in.oauth1_callback_url;
  out.oauth1_verifier = in.verifier;
  out.oauth1_timestamp = in.timestamp;
  out.oauth1_nonce = in.nonce;
  out.oauth1_private_key_is_file = in.private_key_is_file;
  out.oauth1_include_body_hash = in.include_body_hash;
  const std::string_view version = trim_unicode(in.version);
  // An explicit "1.0" is stored as empty, the same as a version left out; other text is kept
  // trimmed.
  out.oauth1_version = version == "1.0" ? std::string() : std::string(version);
  out.oauth1_placement = signing::parse_oauth1_placement(in.oauth1_placement);
  return out;
}

// Compares exactly, so the word must already be trimmed and lower-cased, as convert_imported_auth
// passes it.
bool is_edgegrid_word(std::string_view type) {
  return type == "edgegrid" || type == "akamaiedgegrid" || type == "akamai-edgegrid" ||
         type == "akamai_edgegrid";
}

} // namespace

ImportedAuth imported_auth_of_type(std::string type) {
  ImportedAuth auth;
  auth.type = std::move(type);
  return auth;
}

bool is_query_placement(std::string_view text) {
  return iequals_ascii(text, "query") || iequals_ascii(text, "queryparams");
}

std::optional<OAuth2Param> convert_oauth2_param(const ImportedOAuth2Param &param) {
  if (is_blank(param.name))
    return std::nullopt;
  OAuth2Param out;
  out.stage = oauth2_usage(param.usage);
  out.name = param.name;
  out.value = param.value;
  out.placement = oauth2_send_in(param.send_in);
  out.enabled = param.enabled;
  return out;
}

AuthState convert_imported_oauth2(const ImportedAuth &in, OAuth2ClientAuth client_auth_default) {
  std::string grant = lower_trimmed(in.grant_type);
  // Spaces and hyphens become underscores, so a display name meets the identifier: "Authorization
  // Code" and "authorization-code" both read as "authorization_code".
  for (char &c : grant)
    if (c == ' ' || c == '-')
      c = '_';
  AuthState out;
  OAuth2State &o = out.oauth2;
  bool forced_pkce = false;
  if (grant.empty() || grant == "authorization_code") {
    o.grant_type = OAuth2GrantType::authorization_code;
  } else if (grant == "authorization_code_with_pkce") {
    o.grant_type = OAuth2GrantType::authorization_code;
    forced_pkce = true;
  } else if (grant == "client_credentials") {
    o.grant_type = OAuth2GrantType::client_credentials;
  } else if (grant == "password" || grant == "password_credentials") {
    o.grant_type = OAuth2GrantType::password;
  } else if (grant == "implicit") {
    o.grant_type = OAuth2GrantType::implicit;
  } else {
    // Quotes the grant as the source wrote it, not the normalised copy compared above.
    return unsupported_auth_state(fmt::format("oauth2 ({})", trim_unicode(in.grant_type)));
  }
  out.kind = AuthKind::oauth2;
  out.username = in.username;
  out.password = in.password;
  o.authorize_url = in.authorization_url;
  o.access_token_url = in.access_token_url;
  o.client_id = in.client_id;
  o.client_secret = in.client_secret;
  o.scope = in.scope;
  o.state = in.state;
  o.refresh_token_url = in.refresh_token_url;
  const std::string_view redirect = trim_unicode(in.callback_url);
  o.redirect_uri =
      redirect.empty() ? std::string(default_oauth2_redirect_uri) : std::string(redirect);
  // PKCE is on unless the source says false, and the grant that names PKCE overrides even that.
  o.pkce = forced_pkce || in.pkce.value_or(true);
  // The caller's default goes in first, so a placement that is absent or matches none of the words
  // below leaves it standing.
  o.client_auth = client_auth_default;
  if (in.credentials_placement) {
    const std::string t = lower_trimmed(*in.credentials_placement);
    if (t == "body")
      o.client_auth = OAuth2ClientAuth::body;
    else if (t == "basic" || t == "header" || t == "basic_auth_header")
      o.client_auth = OAuth2ClientAuth::basic_header;
  }
  const std::string placement = lower_trimmed(in.token_placement);
  // "url" is the word Bruno writes for a token sent in the query.
  o.token_placement = placement == "query" || placement == "queryparams" || placement == "url"
                          ? TokenPlacement::query
                          : TokenPlacement::header;
  // Kept in a named string because `value_or` returns a temporary, and `prefix` is only a view of
  // the text it was trimmed from.
  const std::string prefix_text = in.token_header_prefix.value_or("");
  const std::string_view prefix = trim_unicode(prefix_text);
  // "Bearer" in any case is stored as empty, so it reads the same as a source that gives no
  // prefix.
  o.token_header_prefix = iequals_ascii(prefix, "bearer") ? std::string() : std::string(prefix);
  const std::string_view query_key = trim_unicode(in.token_query_key);
  o.token_query_key = query_key.empty() ? std::string("access_token") : std::string(query_key);
  o.token_source = iequals_ascii(trim_unicode(in.token_source), "id_token")
                       ? OAuth2TokenSource::id_token
                       : OAuth2TokenSource::access_token;
  o.auto_fetch = in.auto_fetch.value_or(true);
  o.auto_refresh = in.auto_refresh.value_or(false);
  for (const ImportedOAuth2Param &param : in.additional_parameters)
    if (auto row = convert_oauth2_param(param))
      o.params.push_back(std::move(*row));
  return out;
}

AuthState convert_imported_auth(const ImportedAuth &in, const AuthState &inherited,
                                OAuth2ClientAuth client_auth_default) {
  const std::string type = lower_trimmed(in.type);
  AuthState out;
  // Returns the default AuthState, which is how an explicit "none" differs from "inherit" below.
  if (type.empty() || type == "none" || type == "noauth")
    return out;
  if (type == "inherit")
    return clone_auth_state(inherited);
  if (type == "basic" || type == "digest" || type == "wsse" || type == "ntlm") {
    // The last branch can only be NTLM, because the condition above admits just these four words.
    // A word added there needs its own branch here.
    out.kind = type == "basic"    ? AuthKind::basic
               : type == "digest" ? AuthKind::digest
               : type == "wsse"   ? AuthKind::wsse
                                  : AuthKind::ntlm;
    out.username = in.username;
    out.password = in.password;
    if (out.kind == AuthKind::ntlm)
      out.ntlm_domain = in.domain;
    return out;
  }
  if (type == "bearer") {
    out.kind = AuthKind::bearer;
    out.token = in.token;
    return out;
  }
  if (type == "apikey") {
    out.kind = AuthKind::api_key;
    out.api_key_name = in.key;
    out.api_key_value = in.value;
    // Only the two query words select the query; an empty or unknown placement means a header.
    out.api_key_location =
        is_query_placement(in.placement) ? ApiKeyLocation::query : ApiKeyLocation::header;
    return out;
  }
  if (type == "awsv4") {
    out.kind = AuthKind::aws_sig_v4;
    out.aws_access_key = in.aws_access_key;
    out.aws_secret_key = in.aws_secret_key;
    out.aws_session_token = in.aws_session_token;
    out.aws_region = in.aws_region;
    out.aws_service = in.aws_service;
    out.aws_profile_name = in.profile_name;
    return out;
  }
  if (type == "oauth1" || type == "oauth1a")
    return convert_oauth1(in);
  if (type == "oauth2")
    return convert_imported_oauth2(in, client_auth_default);
  if (is_edgegrid_word(type)) {
    out.kind = AuthKind::akamai_edgegrid;
    out.edgegrid_access_token = in.edgegrid_access_token;
    out.edgegrid_client_token = in.client_token;
    out.edgegrid_client_secret = in.edgegrid_client_secret;
    out.edgegrid_base_url = in.base_url;
    out.edgegrid_headers_to_sign = in.headers_to_sign;
    out.edgegrid_max_body_size = in.max_body_size;
    out.edgegrid_nonce = in.edgegrid_nonce;
    out.edgegrid_timestamp = in.edgegrid_timestamp;
    return out;
  }
  // Uses the untouched type rather than the lower-cased copy, so reports show the spelling found
  // in the source.
  return unsupported_auth_state(std::string(trim_unicode(in.type)));
}

} // namespace selvor::importing
