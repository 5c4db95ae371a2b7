/*
 * Flattens a Bruno auth object into the one record that stands for every scheme. The mode names
 * the member that holds the scheme's settings, and the fields are then read from that object
 * without branching on the scheme. One Bruno key can therefore fill several fields of the record,
 * and the type set at the start tells which scheme they belong to. If the scheme object is
 * missing, the record carries the type alone.
 */
#include "domain/import/bruno/bruno_auth.h"

#include "domain/import/import_walk.h"
#include "domain/text/blank.h"

#include <array>

namespace selvor::importing {

namespace {

// Turns blank text into "not set", so that it can be told apart from a chosen value. Text that is
// not blank is returned untrimmed.
std::optional<std::string> unless_blank(std::string text) {
  if (is_blank(text))
    return std::nullopt;
  return text;
}

// Keeps a missing flag distinct from false. Callers choose the default by how they compare: `!=
// false` treats missing as on, `== true` treats it as off.
std::optional<bool> flag(const JsonValue &scheme, std::string_view key) {
  const JsonValue *value = json_member(scheme, key);
  return value ? json_value_bool(*value) : std::nullopt;
}

// The result is grouped by usage in the order of the loop, and the usage comes from the list a
// parameter stands in, not from the parameter itself.
std::vector<ImportedOAuth2Param> additional_parameters(const JsonValue &scheme) {
  std::vector<ImportedOAuth2Param> out;
  const JsonValue *extra = json_member(scheme, "additionalParameters");
  if (!extra || !extra->is_object())
    return out;
  for (const std::string_view usage : {"authorization", "token", "refresh"})
    for (const JsonValue &element : json_array_member(*extra, usage)) {
      ImportedOAuth2Param param;
      param.name = json_text_member(element, "name");
      param.value = json_text_member(element, "value");
      param.send_in = json_text_member(element, "sendIn");
      param.usage = std::string(usage);
      param.enabled = flag(element, "enabled") != false;
      out.push_back(std::move(param));
    }
  return out;
}

} // namespace

ImportedAuth bruno_auth_to_imported(const JsonValue &auth) {
  const std::string type = json_text_member(auth, "mode");
  std::string member_name(trim_unicode(type));
  // The mode is spelled with a hyphen but its settings sit under a camel-case member, so the
  // lookup name has to be changed.
  if (member_name == "akamai-edgegrid")
    member_name = "akamaiEdgegrid";
  // For {"mode": "none"} there is no member called "none", so the type is all there is to return.
  const JsonValue *scheme = json_member(auth, member_name);
  if (!scheme || !scheme->is_object())
    return imported_auth_of_type(type);
  const JsonValue &s = *scheme;
  const auto text = [&](std::string_view key) { return json_text_member(s, key); };

  ImportedAuth out = imported_auth_of_type(type);
  out.username = text("username");
  out.password = text("password");
  out.token = text("token");
  out.key = text("key");
  out.value = text("value");
  out.placement = text("placement");
  out.grant_type = text("grantType");
  out.authorization_url = text("authorizationUrl");
  out.access_token_url = text("accessTokenUrl");
  out.callback_url = text("callbackUrl");
  out.client_id = text("clientId");
  out.client_secret = text("clientSecret");
  out.scope = text("scope");
  out.state = text("state");
  // The flag stays unset when the member is missing, unlike include_body_hash below, which falls
  // back to false.
  out.pkce = flag(s, "pkce");
  out.credentials_placement = unless_blank(text("credentialsPlacement"));
  out.aws_access_key = text("accessKeyId");
  out.aws_secret_key = text("secretAccessKey");
  out.aws_session_token = text("sessionToken");
  out.aws_region = text("region");
  out.aws_service = text("service");
  out.consumer_key = text("consumerKey");
  out.consumer_secret = text("consumerSecret");
  // `accessToken` wins and `token` is the fallback: {"token": "t"} gives "t" here as well as in
  // out.token. The token secret follows the same pattern.
  out.access_token = is_blank(text("accessToken")) ? text("token") : text("accessToken");
  out.token_secret =
      is_blank(text("accessTokenSecret")) ? text("tokenSecret") : text("accessTokenSecret");
  out.signature_method = text("signatureMethod");
  out.realm = text("realm");
  out.private_key = text("privateKey");
  out.private_key_is_file = text("privateKeyType") == "file";
  // `callbackUrl` also fills callback_url above; the record keeps separate fields for OAuth 1 and
  // does not share them between schemes.
  out.oauth1_callback_url = text("callbackUrl");
  out.verifier = text("verifier");
  out.timestamp = text("timestamp");
  out.nonce = text("nonce");
  out.version = text("version");
  out.oauth1_placement = text("placement");
  out.include_body_hash = flag(s, "includeBodyHash") == true;
  out.profile_name = text("profileName");
  out.domain = text("domain");
  // The Edgegrid fields repeat keys already read for other schemes, such as accessToken,
  // clientSecret, nonce and timestamp.
  out.edgegrid_access_token = text("accessToken");
  out.client_token = text("clientToken");
  out.edgegrid_client_secret = text("clientSecret");
  out.base_url = text("baseURL");
  out.headers_to_sign = text("headersToSign");
  out.max_body_size = text("maxBodySize");
  out.edgegrid_nonce = text("nonce");
  out.edgegrid_timestamp = text("timestamp");
  out.token_placement = text("tokenPlacement");
  out.token_header_prefix = unless_blank(text("tokenHeaderPrefix"));
  out.token_query_key = text("tokenQueryKey");
  out.token_source = text("tokenSource");
  out.refresh_token_url = text("refreshTokenUrl");
  out.auto_fetch = flag(s, "autoFetchToken");
  out.auto_refresh = flag(s, "autoRefreshToken");
  out.additional_parameters = additional_parameters(s);
  return out;
}

} // namespace selvor::importing
