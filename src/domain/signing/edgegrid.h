#pragma once

#include "base/error.h"
#include "domain/records/auth.h"
#include "domain/records/request.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct EdgeGridSettings {
  std::string client_token;
  std::string client_secret;
  std::string access_token;
  std::string base_url;
  std::string headers_to_sign;
  std::uint64_t max_body_size = 131072;
};

struct EdgeGridRequest {
  std::string method;
  std::string url;
  std::vector<KeyValue> headers;
  std::string body;
};

// The EG1-HMAC-SHA256 Authorization value, or the message that stops the send.
std::expected<std::string, Error> sign_edgegrid(const EdgeGridRequest &request,
                                                const EdgeGridSettings &settings,
                                                std::string_view nonce, std::string_view timestamp);
// "20240115T09:05:07+0000".
std::string edgegrid_time_stamp(std::chrono::sys_seconds instant);
std::string hmac_sha256_base64(std::string_view key, std::string_view message);

// The settings of a request's auth fields; the max body size text must be a number.
std::expected<EdgeGridSettings, Error> edgegrid_settings(const AuthState &auth);

} // namespace selvor
