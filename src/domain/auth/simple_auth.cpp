#include "domain/auth/simple_auth.h"

#include "domain/json/writer.h"
#include "domain/oauth2/oauth2_token_use.h"
#include "domain/records/auth_json.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "domain/url/form_urlencoded.h"
#include "domain/url/request_url.h"

namespace selvor {

namespace {

KeyValue make_row(std::string key, std::string value) {
  KeyValue row;
  row.key = std::move(key);
  row.value = std::move(value);
  return row;
}

} // namespace

std::optional<KeyValue> auth_header(const AuthState &auth) {
  switch (auth.kind) {
  case AuthKind::basic:
    if (auth.username.empty() && auth.password.empty())
      return std::nullopt;
    return make_row("Authorization",
                    "Basic " + base64_standard(auth.username + ":" + auth.password));
  case AuthKind::bearer: {
    const std::string_view token = trim_unicode(auth.token);
    if (token.empty())
      return std::nullopt;
    return make_row("Authorization", scheme_prefixed_token("Bearer", token));
  }
  case AuthKind::api_key: {
    const std::string_view name = trim_unicode(auth.api_key_name);
    if (auth.api_key_location != ApiKeyLocation::header || name.empty())
      return std::nullopt;
    return make_row(std::string(name), auth.api_key_value);
  }
  case AuthKind::oauth2:
    if (auto value = oauth2_authorization_value(auth.oauth2)) {
      return make_row("Authorization", std::move(*value));
    }
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

std::optional<KeyValue> api_key_query_param(const AuthState &auth) {
  if (auth.kind == AuthKind::api_key) {
    const std::string_view name = trim_unicode(auth.api_key_name);
    if (auth.api_key_location != ApiKeyLocation::query || name.empty())
      return std::nullopt;
    return make_row(std::string(name), auth.api_key_value);
  }
  if (auth.kind == AuthKind::oauth2) {
    if (auto pair = oauth2_token_query_pair(auth.oauth2)) {
      return make_row(std::move(pair->first), std::move(pair->second));
    }
  }
  return std::nullopt;
}

void set_request_header(std::vector<KeyValue> &headers, std::string_view name, std::string value) {
  for (auto &header : headers) {
    if (iequals_ascii(header.key, name)) {
      header.value = std::move(value);
      return;
    }
  }
  headers.push_back(make_row(std::string(name), std::move(value)));
}

std::vector<KeyValue> effective_headers(const RequestState &request) {
  std::vector<KeyValue> headers;
  for (const KeyValue *row : enabled_headers(request))
    headers.push_back(*row);
  if (auto header = auth_header(request.auth)) {
    set_request_header(headers, header->key, std::move(header->value));
  }
  return headers;
}

std::string request_url_with_auth_query(const RequestState &request) {
  std::string url = request_send_url(request);
  const auto pair = api_key_query_param(request.auth);
  if (!pair)
    return url;
  std::string text;
  if (request.settings.encode_url) {
    text = url::form_urlencode(pair->key) + "=" + url::form_urlencode(pair->value);
  } else {
    // Unencoded, an empty value sends the name alone ("?debug"), as such a flag is typed.
    text = pair->value.empty() ? pair->key : pair->key + "=" + pair->value;
  }
  std::string_view separator = "?";
  if (!url.empty() && (url.back() == '&' || url.back() == '?')) {
    separator = "";
  } else if (url.find('?') != std::string::npos) {
    separator = "&";
  }
  return url + std::string(separator) + text;
}

bool auth_is_configured(const AuthState &auth) {
  if (auth_header(auth) || api_key_query_param(auth))
    return true;
  switch (auth.kind) {
  case AuthKind::oauth1:
    return !is_blank(auth.oauth1_consumer_key);
  case AuthKind::aws_sig_v4:
    return (!is_blank(auth.aws_access_key) && !is_blank(auth.aws_secret_key)) ||
           !is_blank(auth.aws_profile_name);
  case AuthKind::digest:
  case AuthKind::ntlm:
  case AuthKind::wsse:
    return !is_blank(auth.username);
  case AuthKind::akamai_edgegrid:
    return !is_blank(auth.edgegrid_access_token) && !is_blank(auth.edgegrid_client_token) &&
           !is_blank(auth.edgegrid_client_secret);
  default:
    return false;
  }
}

std::string serialize_auth_json(const AuthState &auth) {
  JsonWriter writer(JsonLayout::compact);
  write_value(writer, auth);
  return writer.take();
}

AuthState unsupported_auth_state(std::string message) {
  AuthState auth;
  auth.oauth2 = default_oauth2_state();
  auth.unsupported_scheme = std::move(message);
  return auth;
}

} // namespace selvor
