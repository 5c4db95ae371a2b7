#pragma once

#include "base/error.h"
#include "domain/signing/url_parts.h"

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::signing {

struct AwsSigningInput {
  std::string method;
  UrlParts url;
  std::vector<std::pair<std::string, std::string>> headers; // effective headers, then Host
  std::string body;
};

struct AwsCredentialsInput {
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;
  std::string region;
  std::string service;
};

struct AwsSignature {
  std::string amz_date;      // yyyymmddThhmmssZ
  std::string authorization; // the Authorization header value
  std::optional<std::string> session_token;
  // What was signed, for the request's debug view and for tests.
  std::string canonical_request;
  std::string string_to_sign;
};

// AWS Signature Version 4 ("AWS4-HMAC-SHA256") of one request at `now` (UTC).
std::expected<AwsSignature, Error> sign_aws_sigv4(const AwsSigningInput &input,
                                                  const AwsCredentialsInput &credentials,
                                                  std::chrono::system_clock::time_point now);

} // namespace selvor::signing
