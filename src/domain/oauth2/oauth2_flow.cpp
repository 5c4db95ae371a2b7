/*
 * Prepares the texts of an OAuth 2.0 login and reads what comes back, without sending anything
 * itself. make_oauth2_flow_run creates the state and PKCE verifier; oauth2_authorize_url sends the
 * state and the verifier's hash, and oauth2_code_form later sends the verifier itself, so both
 * need the same run. In between, the callback functions check the redirect address and read its
 * query. The grant forms gather their own fields and all end in build_oauth2_token_request, which
 * adds the configured parameters and the client's credentials.
 */
#include "domain/oauth2/oauth2_flow.h"

#include "base/try.h"
#include "domain/crypto/digest.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "domain/url/form_urlencoded.h"
#include "domain/url/url.h"

#include <array>

namespace selvor {

namespace {

std::string trimmed(std::string_view s) { return std::string(trim_unicode(s)); }

// 32 bytes become 43 Base64 characters without padding, the shortest length RFC 7636 allows for a
// code verifier, and the URL-safe alphabet fits its character set.
std::string random_token(const RandomFill &random) {
  std::array<std::uint8_t, 32> bytes{};
  random(bytes);
  return base64_url_nopad(
      std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Starts from the query the URL already has, so an endpoint ending in `?tenant=a` keeps it and
// gains `&scope=...`. Names already there are not replaced.
void append_query_pairs(url::Url &target, const FormFields &pairs) {
  std::string query = target.query.value_or("");
  for (const auto &[name, value] : pairs) {
    if (!query.empty())
      query += '&';
    url::form_urlencode_append(query, name);
    query += '=';
    url::form_urlencode_append(query, value);
  }
  target.query = std::move(query);
}

std::expected<url::Url, Error> resolve_target(std::string_view target) {
  // A redirect's target may be just a path such as `/callback?code=x`; the base supplies the
  // scheme and host needed to parse it. The literal is a valid URL, so it is dereferenced
  // unchecked.
  static const url::Url base = *url::parse_url("http://127.0.0.1/");
  return url::parse_url(target, &base);
}

} // namespace

OAuth2FlowRun make_oauth2_flow_run(const OAuth2State &settings, const RandomFill &random) {
  OAuth2FlowRun run;
  run.state = trimmed(settings.state);
  // A fixed state of nothing but white space counts as none and gets a random one.
  if (run.state.empty())
    run.state = random_token(random);
  // The implicit grant has no code to exchange, so a verifier would never be sent.
  if (settings.grant_type != OAuth2GrantType::implicit && settings.pkce) {
    run.code_verifier = random_token(random);
  }
  return run;
}

std::string pkce_code_challenge(std::string_view verifier) {
  return base64_url_nopad(crypto::digest(crypto::HashAlgorithm::sha256, verifier));
}

// The checks run in order and the first missing setting is the one reported. Nothing is built
// until all three are present and the URL parses.
std::expected<std::string, Error> oauth2_authorize_url(const OAuth2State &settings,
                                                       const OAuth2FlowRun &run) {
  if (is_blank(settings.authorize_url))
    return std::unexpected("Set the authorization URL first");
  if (is_blank(settings.client_id))
    return std::unexpected("Set the client ID first");
  if (is_blank(settings.redirect_uri))
    return std::unexpected("Set the callback URL first");
  auto target = url::parse_url(trim_unicode(settings.authorize_url));
  if (!target)
    return std::unexpected("Authorization URL: " + target.error().message);
  const bool implicit = settings.grant_type == OAuth2GrantType::implicit;
  FormFields pairs = {{"response_type", implicit ? "token" : "code"},
                      {"client_id", trimmed(settings.client_id)},
                      {"redirect_uri", trimmed(settings.redirect_uri)}};
  if (!run.state.empty())
    pairs.emplace_back("state", run.state);
  if (!is_blank(settings.scope))
    pairs.emplace_back("scope", trimmed(settings.scope));
  // Same condition on the setting and verifier as in oauth2_code_form: a challenge sent here
  // obliges the client to show the verifier when it redeems the code.
  if (!implicit && settings.pkce && !run.code_verifier.empty()) {
    pairs.emplace_back("code_challenge", pkce_code_challenge(run.code_verifier));
    pairs.emplace_back("code_challenge_method", "S256");
  }
  // Placement is not looked at in this stage: a browser is only given a URL, so each parameter
  // goes into the query. Names are trimmed, values are sent as typed.
  for (const auto &param : settings.params) {
    if (param.enabled && param.stage == OAuth2ParamStage::authorization && !is_blank(param.name)) {
      pairs.emplace_back(trimmed(param.name), param.value);
    }
  }
  append_query_pairs(*target, pairs);
  return target->href();
}

std::expected<OAuth2CallbackTarget, Error> check_oauth2_callback_url(std::string_view text) {
  const auto parsed = url::parse_url(trim_unicode(text));
  if (!parsed)
    return std::unexpected("Callback URL: " + parsed.error().message);
  if (parsed->scheme != "http") {
    return std::unexpected("Callback URL must be http on a loopback address, not " +
                           parsed->scheme);
  }
  const std::string host = ascii_lower(parsed->host_text());
  OAuth2CallbackTarget target;
  // An IPv6 host is accepted with or without brackets and kept without them.
  if (host == "::1" || host == "[::1]") {
    target.host = "::1";
  } else if (host == "localhost" || host == "127.0.0.1") {
    // "localhost" is stored as the IPv4 address, so the result always holds one of two literal
    // addresses and no name to resolve.
    target.host = "127.0.0.1";
  } else {
    return std::unexpected("Selvor can only catch a redirect on 127.0.0.1 or localhost, not " +
                           host);
  }
  // A missing port is refused here and not taken as 80, the http default.
  if (!parsed->port) {
    return std::unexpected("Give the callback URL a port, e.g. http://127.0.0.1:8788/callback");
  }
  target.port = *parsed->port;
  target.path = parsed->pathname();
  return target;
}

// A target that does not parse or has no query gives four empty fields, not an error. The loop
// runs to the end, so the last of a repeated name wins. The state is returned as received, not
// compared with a run's.
OAuth2CallbackQuery parse_oauth2_callback_query(std::string_view target) {
  OAuth2CallbackQuery out;
  const auto url = resolve_target(target);
  if (!url || !url->query)
    return out;
  for (const auto &[name, value] : url::parse_form_urlencoded(*url->query)) {
    if (name == "code")
      out.code = value;
    if (name == "state")
      out.state = value;
    if (name == "error")
      out.error = value;
    if (name == "error_description")
      out.error_description = value;
  }
  return out;
}

std::expected<ImplicitCallback, Error> parse_implicit_callback(std::string_view target,
                                                               std::int64_t now) {
  const auto url = resolve_target(target);
  if (!url)
    return std::unexpected("callback URL: " + url.error().message);
  // The token is read from the query alone; a fragment in the target is not looked at. A missing
  // query reaches the token parser as empty text.
  const std::string query = url->query.value_or("");
  auto token = SELVOR_TRY(parse_oauth2_token_response(query, now));
  ImplicitCallback out;
  out.token = std::move(token);
  for (const auto &[name, value] : url::parse_form_urlencoded(query)) {
    if (name == "state") {
      out.state = value;
      // Stops at the first state, where parse_oauth2_callback_query keeps the last.
      break;
    }
  }
  return out;
}

std::expected<OAuth2TokenRequest, Error>
build_oauth2_token_request(const OAuth2State &settings, FormFields fields, OAuth2ParamStage stage) {
  std::string endpoint = trimmed(settings.access_token_url);
  // A refresh without a URL of its own goes to the access token URL.
  if (stage == OAuth2ParamStage::refresh && !is_blank(settings.refresh_token_url)) {
    endpoint = trimmed(settings.refresh_token_url);
  }
  if (endpoint.empty())
    return std::unexpected("Set the access token URL first");
  auto parsed = url::parse_url(endpoint);
  if (!parsed)
    return std::unexpected("Access token URL: " + parsed.error().message);

  OAuth2TokenRequest request;
  FormFields query;
  for (const auto &param : settings.params) {
    // Only enabled parameters of this very stage take part, so one meant for the token request is
    // not repeated on a refresh.
    if (!param.enabled || param.stage != stage || is_blank(param.name))
      continue;
    const std::string name = trimmed(param.name);
    switch (param.placement) {
    case ParamPlacement::header:
      request.headers.emplace_back(name, param.value);
      break;
    case ParamPlacement::query:
      query.emplace_back(name, param.value);
      break;
    case ParamPlacement::body:
      // Body parameters follow the grant's own fields and come before the client credentials added
      // below.
      fields.emplace_back(name, param.value);
      break;
    }
  }
  if (is_blank(settings.client_id))
    return std::unexpected("Set the client ID first");
  // With the basic header the credentials stay out of the body, and a blank secret goes along as
  // an empty one. In the body, a blank secret is left out, as for a public client that has none.
  if (settings.client_auth == OAuth2ClientAuth::basic_header) {
    request.basic_auth =
        std::make_pair(trimmed(settings.client_id), trimmed(settings.client_secret));
  } else {
    fields.emplace_back("client_id", trimmed(settings.client_id));
    if (!is_blank(settings.client_secret)) {
      fields.emplace_back("client_secret", trimmed(settings.client_secret));
    }
  }
  request.body = url::serialize_form_urlencoded(fields);
  // Without query parameters the endpoint goes out as typed (trimmed), not as the parser would
  // write it back; the parse above then served only to check it.
  if (query.empty()) {
    request.url = endpoint;
  } else {
    append_query_pairs(*parsed, query);
    request.url = parsed->href();
  }
  return request;
}

std::expected<OAuth2TokenRequest, Error>
oauth2_code_form(const OAuth2State &settings, std::string_view code, const OAuth2FlowRun &run) {
  // The server compares this redirect_uri with the one in the authorization request, so both
  // places must trim it alike.
  FormFields fields = {{"grant_type", "authorization_code"},
                       {"code", std::string(code)},
                       {"redirect_uri", trimmed(settings.redirect_uri)}};
  if (settings.pkce && !run.code_verifier.empty()) {
    fields.emplace_back("code_verifier", run.code_verifier);
  }
  return build_oauth2_token_request(settings, std::move(fields), OAuth2ParamStage::token);
}

std::expected<OAuth2TokenRequest, Error> oauth2_password_form(const OAuth2State &settings,
                                                              std::string_view username,
                                                              std::string_view password) {
  if (is_blank(username))
    return std::unexpected("Set the username first");
  // The password is sent untrimmed, since spaces at its ends may belong to it; the username is
  // trimmed.
  FormFields fields = {{"grant_type", "password"},
                       {"username", trimmed(username)},
                       {"password", std::string(password)}};
  if (!is_blank(settings.scope))
    fields.emplace_back("scope", trimmed(settings.scope));
  return build_oauth2_token_request(settings, std::move(fields), OAuth2ParamStage::token);
}

// The client stands for itself here, so the form carries no user or code; its identity comes from
// the credentials the shared builder adds.
std::expected<OAuth2TokenRequest, Error>
oauth2_client_credentials_form(const OAuth2State &settings) {
  FormFields fields = {{"grant_type", "client_credentials"}};
  if (!is_blank(settings.scope))
    fields.emplace_back("scope", trimmed(settings.scope));
  return build_oauth2_token_request(settings, std::move(fields), OAuth2ParamStage::token);
}

std::expected<OAuth2TokenRequest, Error> oauth2_refresh_form(const OAuth2State &settings) {
  if (is_blank(settings.token.refresh_token)) {
    return std::unexpected("This token came back without a refresh token");
  }
  FormFields fields = {{"grant_type", "refresh_token"},
                       {"refresh_token", trimmed(settings.token.refresh_token)}};
  if (!is_blank(settings.scope))
    fields.emplace_back("scope", trimmed(settings.scope));
  // The refresh stage selects the refresh URL and the parameters set for refreshing.
  return build_oauth2_token_request(settings, std::move(fields), OAuth2ParamStage::refresh);
}

} // namespace selvor
