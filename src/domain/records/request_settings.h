#pragma once

#include "domain/records/header_pair.h"

#include <cstdint>
#include <string>
#include <vector>

namespace selvor {

// Per-request transport settings.
struct RequestSettings {
  bool follow_redirects = true;
  std::uint32_t max_redirects = 10;
  // 0: the request sets no time-out of its own.
  std::uint64_t timeout_secs = 0;
  bool verify_ssl = true;
  // Machine-local: kept out of shared files.
  std::string proxy_url;
  bool encode_url = true;
  // A GET or HEAD sends its body too, as a collection that asked for it expects.
  bool send_get_body = false;

  bool operator==(const RequestSettings &) const = default;
};

// A named example exchange kept with a request.
struct ResponseExample {
  std::string name;
  std::string description;
  std::string request_method;
  std::string request_url;
  std::vector<HeaderPair> request_headers;
  std::string request_body;
  std::uint16_t status = 0;
  std::string status_text;
  std::vector<HeaderPair> headers;
  std::string body;

  bool operator==(const ResponseExample &) const = default;
};

} // namespace selvor
