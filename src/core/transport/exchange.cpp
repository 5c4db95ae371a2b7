/*
 * Turns a RequestState into a sent HTTP request and the answer into a record for display.
 * perform_exchange times the work and calls send_with_auth, which fills an Outgoing with the
 * method, body, URL and headers, lets apply_scheme sign it, and sends it. Signing has to come
 * after those steps because signatures are computed from the values they set. Digest and NTLM sign
 * nothing at that point: they mark the Outgoing, and a 401 with a usable challenge leads to a
 * second request that carries the answer.
 */
#include "core/transport/exchange.h"

#include "base/try.h"

#include "base/read_file.h"
#include "core/transport/http_token.h"
#include "domain/auth/ntlm.h"
#include "domain/auth/simple_auth.h"
#include "domain/auth/wsse.h"
#include "domain/body/request_body.h"
#include "domain/crypto/digest.h"
#include "domain/response/reason_phrase.h"
#include "domain/signing/aws_profiles.h"
#include "domain/signing/aws_sigv4.h"
#include "domain/signing/challenge_values.h"
#include "domain/signing/digest_auth.h"
#include "domain/signing/edgegrid.h"
#include "domain/signing/oauth1.h"
#include "domain/signing/text.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"
#include "domain/uuid/uuid.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace selvor::transport {

// Gives a path only when the scheme is OAuth 1.0, the method is one of the RSA ones, the key field
// is marked as a file and the authentication is configured. Otherwise sign_oauth1 passes the key
// field on as typed.
std::optional<std::string> oauth1_private_key_file(const AuthState &a) {
  const bool rsa = a.oauth1_signature_method == OAuth1SignatureMethod::rsa_sha1 ||
                   a.oauth1_signature_method == OAuth1SignatureMethod::rsa_sha256 ||
                   a.oauth1_signature_method == OAuth1SignatureMethod::rsa_sha512;
  if (a.kind != AuthKind::oauth1 || !rsa || !a.oauth1_private_key_is_file || !auth_is_configured(a))
    return std::nullopt;
  return std::string(signing::trim_ascii(a.oauth1_private_key));
}

namespace {

using signing::ascii_lower;
using signing::ascii_upper;
using signing::trim_ascii;
using Clock = std::chrono::steady_clock;

std::expected<std::string, Error> outgoing_method(std::string_view method) {
  // " patch " goes out as "PATCH". The token check runs on the trimmed text, so a space inside the
  // method is still refused.
  std::string m = ascii_upper(trim_ascii(method));
  if (m.empty())
    return std::unexpected("Invalid method: empty method");
  if (!is_http_token(m))
    return std::unexpected(fmt::format("Invalid method: \"{}\" is not a valid method token", m));
  return m;
}

// The URL parser's normalised and percent-encoded form; a text without "://" is read as
// http; a text that does not parse is left as it is.
std::string encode_request_url(const std::string &text) {
  std::string input = text.find("://") == std::string::npos ? "http://" + text : text;
  auto parsed = url::parse_url(input);
  return parsed ? parsed->href() : text;
}

// Gives none both for a URL that does not parse and for one without a host. Adds no scheme, unlike
// encode_request_url.
std::optional<signing::UrlParts> url_parts(const std::string &text) {
  auto parsed = url::parse_url(trim_ascii(text));
  if (!parsed || !parsed->host)
    return std::nullopt;
  return signing::UrlParts{parsed->scheme, parsed->host_text(), parsed->port, parsed->pathname(),
                           parsed->query};
}

bool has_header(const std::vector<KeyValue> &headers, std::string_view name) {
  for (const auto &h : headers)
    if (iequals_ascii(h.key, name))
      return true;
  return false;
}

// What the signing step may change of the request under construction.
struct Outgoing {
  std::string method;
  std::string url;
  std::vector<KeyValue> headers;
  // No value means no body at all; the signing calls treat that as an empty text.
  std::optional<std::string> body;
  std::optional<std::string> content_type;
  // When set, the body's content type overwrites a Content-Type row the user wrote; otherwise that
  // row stays.
  bool force_content_type = false;
  // Set by apply_scheme; anything but `none` makes send_with_auth prepare a second request.
  enum class Challenge { none, digest, ntlm } challenge = Challenge::none;
};

std::expected<void, Error> sign_aws(const RequestState &request, Outgoing &out) {
  const AuthState &a = request.auth;
  signing::AwsCredentialsInput credentials{a.aws_access_key, a.aws_secret_key, a.aws_session_token,
                                           a.aws_region, a.aws_service};
  if (!trim_ascii(a.aws_profile_name).empty()) {
    auto profile = signing::load_aws_profile(a.aws_profile_name);
    // A profile that loads replaces all three credentials, the session token included, while
    // region and service stay the request's. One that does not load is an error only if the typed
    // access key or secret key is blank; with both present, the typed ones sign.
    if (profile) {
      credentials.access_key_id = profile->access_key_id;
      credentials.secret_access_key = profile->secret_access_key;
      credentials.session_token = profile->session_token;
    } else if (trim_ascii(a.aws_access_key).empty() || trim_ascii(a.aws_secret_key).empty()) {
      return std::unexpected(profile.error());
    }
  }
  auto parts = url_parts(out.url);
  if (!parts)
    return std::unexpected("Invalid URL for AWS signing");
  signing::AwsSigningInput input;
  input.method = out.method;
  input.url = *parts;
  for (const auto &h : out.headers)
    input.headers.emplace_back(h.key, h.value);
  // A Host row the user wrote is what goes on the wire; sign it once.
  if (!has_header(out.headers, "host")) {
    // The port is signed only when it is not the scheme's default: https on 8443 gives
    // "host:8443", https on 443 just "host". This has to match the Host header that is sent, or
    // the signature would not verify.
    std::string host = parts->host;
    if (auto port = parts->non_default_port())
      host += ":" + std::to_string(*port);
    input.headers.emplace_back("Host", host);
  }
  input.body = out.body.value_or("");
  auto signature =
      SELVOR_TRY(signing::sign_aws_sigv4(input, credentials, std::chrono::system_clock::now()));
  // The date has to be the one the signature was computed with, so it is taken from the result and
  // not read from the clock again.
  set_request_header(out.headers, "X-Amz-Date", signature.amz_date);
  if (signature.session_token)
    set_request_header(out.headers, "X-Amz-Security-Token", *signature.session_token);
  set_request_header(out.headers, "Authorization", signature.authorization);
  return {};
}

std::expected<void, Error> sign_oauth1(const RequestState &request, Outgoing &out) {
  const AuthState &a = request.auth;
  bool form = false;
  for (const auto &h : out.headers)
    if (iequals_ascii(h.key, "content-type") &&
        ascii_lower(trim_ascii(h.value)).starts_with("application/x-www-form-urlencoded"))
      form = true;
  signing::OAuth1Settings settings{
      a.oauth1_consumer_key,     a.oauth1_consumer_secret, a.oauth1_token,
      a.oauth1_token_secret,     a.oauth1_private_key,     a.oauth1_callback_url,
      a.oauth1_verifier,         a.oauth1_version,         a.oauth1_signature_method,
      a.oauth1_include_body_hash};
  if (auto key_file = oauth1_private_key_file(a)) {
    const std::string &path = *key_file;
    auto text = read_whole_file(path);
    if (!text)
      return std::unexpected(
          fmt::format("Couldn't read the private key {}: {}", path, text.error().message));
    settings.private_key = std::move(*text);
  }
  // A nonce or timestamp given in the request is used as it is; a blank one becomes a random value
  // or the current Unix time in seconds.
  std::string nonce(trim_ascii(a.oauth1_nonce));
  if (nonce.empty())
    nonce = crypto::random_hex(8);
  std::string timestamp(trim_ascii(a.oauth1_timestamp));
  if (timestamp.empty())
    timestamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  auto parts = url_parts(out.url);
  if (!parts) {
    // url_parts does not say why it failed, so the URL is parsed again to tell a missing host from
    // a parse error.
    auto parsed = url::parse_url(trim_ascii(out.url));
    return std::unexpected(
        fmt::format("OAuth 1.0a URL: {}", parsed ? "the URL has no host" : parsed.error()));
  }
  signing::OAuth1Request input{out.method, *parts, out.body.value_or(""), form};
  auto params = SELVOR_TRY(signing::sign_oauth1(input, settings, nonce, timestamp));
  ParamPlacement placement = a.oauth1_placement;
  // The parameters can only join a form body (or make one where there is no body): any other
  // body is the user's and goes out as written, the parameters in the Authorization header.
  if (placement == ParamPlacement::body && !form && out.body && !out.body->empty())
    placement = ParamPlacement::header;
  switch (placement) {
  case ParamPlacement::body: {
    std::string text = signing::oauth1_params_text(params);
    // A form body "a=1" becomes "a=1&" and the parameters. An absent or empty body becomes the
    // parameters alone, with no leading "&".
    if (form && out.body && !out.body->empty())
      out.body = *out.body + "&" + text;
    else
      out.body = text;
    out.content_type = "application/x-www-form-urlencoded";
    out.force_content_type = true;
    // send_with_auth merged the content type into the headers before signing began, so the row has
    // to be set here directly.
    set_request_header(out.headers, "Content-Type", "application/x-www-form-urlencoded");
    break;
  }
  case ParamPlacement::query: {
    std::string text = signing::oauth1_params_text(params);
    // A URL ending in "/p" gets "?" before the parameters and "/p?a=1" gets "&", while "/p?" and
    // "/p?a=1&" already end in a separator and get none.
    if (out.url.ends_with('?') || out.url.ends_with('&'))
      out.url += text;
    else
      out.url += (out.url.find('?') == std::string::npos ? "?" : "&") + text;
    break;
  }
  case ParamPlacement::header:
    set_request_header(out.headers, "Authorization",
                       signing::oauth1_authorization_header(params, a.oauth1_realm));
    break;
  }
  return {};
}

// A scheme that is not fully configured is passed over and the request goes out unsigned. EdgeGrid
// is the exception: if its settings cannot be built, the error ends the send. Kinds handled by the
// default case change nothing here.
std::expected<void, Error> apply_scheme(const RequestState &request, Outgoing &out) {
  const AuthState &a = request.auth;
  switch (a.kind) {
  case AuthKind::aws_sig_v4:
    return auth_is_configured(a) ? sign_aws(request, out) : std::expected<void, Error>{};
  case AuthKind::akamai_edgegrid: {
    auto settings = SELVOR_TRY(edgegrid_settings(a));
    std::string nonce(trim_ascii(a.edgegrid_nonce));
    if (nonce.empty())
      nonce = uuid_v4();
    std::string timestamp(trim_ascii(a.edgegrid_timestamp));
    if (timestamp.empty())
      timestamp = edgegrid_time_stamp(
          std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    auto value = SELVOR_TRY(sign_edgegrid({out.method, out.url, out.headers, out.body.value_or("")},
                                          settings, nonce, timestamp));
    set_request_header(out.headers, "Authorization", value);
    return {};
  }
  case AuthKind::wsse:
    if (auth_is_configured(a))
      set_request_header(out.headers, "X-WSSE",
                         wsse_header(a.username, a.password, crypto::random_hex(16),
                                     wsse_created(std::chrono::floor<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now()))));
    return {};
  case AuthKind::oauth1:
    return auth_is_configured(a) ? sign_oauth1(request, out) : std::expected<void, Error>{};
  case AuthKind::ntlm:
    if (auth_is_configured(a)) {
      // The first NTLM leg appends its own Authorization header, so a row the user wrote would
      // make two. Digest leaves such a row in place for the first leg, and it is removed only when
      // a challenge is answered.
      std::erase_if(out.headers,
                    [](const KeyValue &h) { return iequals_ascii(h.key, "authorization"); });
      out.challenge = Outgoing::Challenge::ntlm;
    }
    return {};
  case AuthKind::digest:
    if (auth_is_configured(a))
      out.challenge = Outgoing::Challenge::digest;
    return {};
  default:
    return {};
  }
}

HttpRequest to_http(const Outgoing &out, std::uint64_t timeout_secs) {
  HttpRequest http;
  http.method = out.method;
  http.url = out.url;
  for (const auto &h : out.headers)
    http.headers.emplace_back(h.key, h.value);
  http.body = out.body;
  http.timeout_secs = timeout_secs;
  return http;
}

std::string digest_uri(const std::string &url) {
  auto parsed = url::parse_url(trim_ascii(url));
  if (!parsed)
    return "/";
  std::string uri = parsed->pathname();
  if (uri.empty())
    uri = "/";
  if (parsed->query)
    uri += "?" + *parsed->query;
  return uri;
}

} // namespace

std::vector<HeaderPair> response_header_pairs(const HeaderList &headers) {
  std::vector<HeaderPair> out;
  out.reserve(headers.size());
  for (const auto &[name, value] : headers) {
    bool printable = true;
    // One byte outside the range is enough to replace the whole value, so UTF-8 text beyond ASCII
    // shows as "<binary>" too. Names pass through unchanged.
    for (unsigned char c : value)
      if (c != '\t' && (c < 32 || c > 126))
        printable = false;
    out.push_back({name, printable ? value : "<binary>"});
  }
  return out;
}

std::expected<HttpResponse, Error>
send_with_auth(const RequestState &request,
               const std::shared_ptr<ExchangeCookieStore> &cookie_store,
               const SendOptions &options) {
  Outgoing out;
  out.method = SELVOR_TRY(outgoing_method(request.method));

  // For a method that sends no body, `body` and `content_type` stay unset, and a missing body file
  // is no error.
  if (method_sends_body(request)) {
    // A file body with no file would go out empty, as if that were what the user asked for.
    if (request.body_mode == BodyMode::binary_file && is_blank(request.binary_file))
      return std::unexpected(Error(std::string(no_body_file_text)));
    auto body = SELVOR_TRY(prepare_request_body(request));
    if (body) {
      out.body = std::move(body->bytes);
      out.content_type = std::move(body->content_type);
      out.force_content_type = body->replaces_content_type;
    }
  }

  auto client = SELVOR_TRY(HttpClient::build(request.settings, cookie_store));

  out.url = request_url_with_auth_query(request);
  if (request.settings.encode_url)
    out.url = encode_request_url(out.url);
  out.headers = effective_headers(request);
  // Only the first Content-Type row is looked at. With "text/plain" written by the user, the row
  // stays unless the body forces its own type; with no such row, one is added.
  if (out.content_type) {
    bool found = false;
    for (auto &h : out.headers)
      if (iequals_ascii(h.key, "content-type")) {
        if (out.force_content_type)
          h.value = *out.content_type;
        found = true;
        break;
      }
    if (!found)
      out.headers.push_back(KeyValue{"Content-Type", *out.content_type, "", true});
  }

  // The URL, headers and body are complete here. A change to them after this point could make a
  // signature wrong.
  SELVOR_TRY(apply_scheme(request, out));

  HttpRequest first = to_http(out, request.settings.timeout_secs);
  // The second leg is the request as it stood before any NTLM header.
  std::optional<HttpRequest> second;
  if (out.challenge != Outgoing::Challenge::none)
    second = first;
  // Added after `second` was copied, so the negotiate header goes with the first leg only.
  if (out.challenge == Outgoing::Challenge::ntlm)
    first.headers.emplace_back("Authorization", ntlm_negotiate_header());

  // A leg that may be answered by a challenge is read whole; only the answer to the last leg
  // streams.
  SendOptions first_options = options;
  if (second)
    first_options.sink = nullptr;
  // Gives an answer that was read whole to the caller's sink: the head, then the body as one
  // chunk, if there is one. Clearing the body and setting `streamed` makes the result look like
  // one that streamed. A sink that returns false from chunk turns the answer into a cancellation
  // error. Without a sink, or when the answer already streamed, it passes through unchanged.
  auto replayed = [&](std::expected<HttpResponse, Error> r) {
    if (r && options.sink && !r->streamed) {
      options.sink->head(r->status, r->headers);
      if (!r->body.empty() && !options.sink->chunk(r->body))
        return std::expected<HttpResponse, Error>(
            std::unexpected(Error{"The request was cancelled."}));
      r->body.clear();
      r->streamed = true;
    }
    return r;
  };
  auto response = client.send(first, first_options);
  // Errors, any status but 401, and requests without a challenge scheme end here after one leg.
  if (!response || response->status != 401 || !second)
    return replayed(std::move(response));

  std::optional<std::string> authorization;
  // Takes the first header value that parses as a challenge of the chosen scheme and skips the
  // others. A 401 that offers only other schemes leaves `authorization` empty and is returned as
  // the final answer.
  for (const std::string &value : signing::challenge_header_values(response->headers)) {
    if (out.challenge == Outgoing::Challenge::ntlm) {
      if (auto challenge = parse_ntlm_challenge(value)) {
        authorization = ntlm_authenticate_for(*challenge, request.auth);
        break;
      }
    } else if (auto challenge = signing::parse_digest_challenge(value)) {
      authorization =
          signing::digest_authorization(*challenge, {request.auth.username, request.auth.password},
                                        out.method, digest_uri(out.url), crypto::random_hex(8), 1);
      break;
    }
  }
  if (!authorization)
    return replayed(std::move(response));
  // The answer replaces an Authorization row the user wrote: two of them would be refused.
  std::erase_if(second->headers,
                [](const auto &h) { return iequals_ascii(h.first, "authorization"); });
  second->headers.emplace_back("Authorization", *authorization);
  // The status of this answer is not looked at, so a second 401 goes back to the caller and cannot
  // start a loop. The caller's own options apply again, so this leg may stream.
  return client.send(*second, options);
}

std::optional<std::string> redirect_limit_note(const HttpResponse &response) {
  if (!response.redirect_limit_reached)
    return std::nullopt;
  // `redirects` is used both as the count and as the limit: 1 gives "1 redirect is this request's
  // limit", 5 gives "5 redirects are this request's limit".
  return fmt::format("Redirect not followed: {} {} this request's limit", response.redirects,
                     response.redirects == 1 ? "redirect is" : "redirects are");
}

ExchangeResult perform_exchange(const RequestState &request,
                                std::optional<std::vector<std::string>> cookie_lines,
                                const SendOptions &options) {
  auto start = Clock::now();
  std::shared_ptr<ExchangeCookieStore> store;
  // No list means no store at all; an empty list still makes an empty store that can collect
  // cookies.
  if (cookie_lines)
    store = jar_from_cookie_lines(*cookie_lines);
  auto response = send_with_auth(request, store, options);
  // Measures at the moment it is called, so on success the duration includes the handling of the
  // received bytes below.
  auto elapsed = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  ExchangeResult result;
  ResponseRecord &r = result.record;
  // A failed exchange returns from here with only the record filled: `cookie_lines` and
  // `sent_headers` stay empty, even if a store was given.
  if (!response) {
    r.error = response.error().message;
    format_response_body(r); // an empty body shows "(empty body)"
    r.duration_ms = elapsed();
    return result;
  }
  r.status = response->status;
  r.status_text = std::string(reason_phrase(response->status));
  r.ok = response->status >= 200 && response->status <= 299;
  r.headers = response_header_pairs(response->headers);
  result.sent_headers.reserve(response->sent_headers.size());
  for (auto &[name, value] : response->sent_headers)
    result.sent_headers.push_back({std::move(name), std::move(value)});
  r.note = redirect_limit_note(*response);
  // The size has to be read before the next line moves the body away. The image test there needs
  // `r.headers`, which is set above.
  r.size_bytes = response->body.size();
  take_received_bytes(r, std::move(response->body), is_image_media_type(r.headers));
  r.duration_ms = elapsed();
  if (store)
    result.cookie_lines = jar_cookie_lines(*store);
  return result;
}

} // namespace selvor::transport
