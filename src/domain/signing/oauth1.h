/*
 * Declares the OAuth 1.0 signing interface. A caller fills OAuth1Settings and OAuth1Request and
 * passes them to sign_oauth1 with its own nonce and timestamp. The parameter list that comes back
 * has the type that oauth1_authorization_header and oauth1_params_text take to turn it into text.
 */
#pragma once

#include "base/error.h"
#include "domain/records/auth.h"
#include "domain/signing/url_parts.h"

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::signing {

using selvor::OAuth1SignatureMethod;
using OAuth1Placement = selvor::ParamPlacement;

std::string_view oauth1_wire_name(OAuth1SignatureMethod method);
// Unlike the placement parser below, this one can report text it does not recognise, by returning
// no value.
std::optional<OAuth1SignatureMethod> parse_oauth1_signature_method(std::string_view text);
OAuth1Placement parse_oauth1_placement(std::string_view text);

struct OAuth1Settings {
  std::string consumer_key;
  std::string consumer_secret;
  std::string token;
  std::string token_secret;
  std::string private_key; // PEM text for the RSA methods
  std::string callback;
  std::string verifier;
  std::string version;
  OAuth1SignatureMethod signature_method = OAuth1SignatureMethod::hmac_sha1;
  bool include_body_hash = false;
};

struct OAuth1Request {
  std::string method;
  UrlParts url;
  std::string body;
  // Starts as false, so a caller with a form-encoded body has to set it; RFC 5849 signs body
  // parameters only for that content type.
  bool form_body = false;
};

using OAuth1Params = std::vector<std::pair<std::string, std::string>>;

// RFC 5849: the oauth_ parameters ending with oauth_signature, or the message that ends
// the send.
std::expected<OAuth1Params, Error> sign_oauth1(const OAuth1Request &request,
                                               const OAuth1Settings &settings,
                                               std::string_view nonce, std::string_view timestamp);

std::string oauth1_base_string(const OAuth1Request &request, const OAuth1Params &params);
std::string oauth1_signing_key(const OAuth1Settings &settings);
// The realm is a separate argument because RFC 5849 keeps it out of the signed parameters.
std::string oauth1_authorization_header(const OAuth1Params &params, std::string_view realm);
std::string oauth1_params_text(const OAuth1Params &params);
std::string oauth1_percent_encode(std::string_view bytes);

} // namespace selvor::signing
