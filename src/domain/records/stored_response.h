#pragma once

#include "domain/records/header_pair.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Points from a stored response to its content-addressed body file.
struct BlobReference {
  // Lower-case hexadecimal SHA-256 of the body before compression.
  std::string sha256;
  // Length of the body before compression.
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string encoding;
  // Relative to the machine-local folder, forward slashes; always derived from `sha256`.
  std::string path;

  bool operator==(const BlobReference &) const = default;
};

inline constexpr std::string_view blob_encoding_deflate = "deflate";

// "blobs/sha256/" + first two digits + "/" + digest + ".deflate".
std::string blob_path_for_digest(std::string_view sha256);

// The outcome of one test or assertion.
struct TestResult {
  std::string name;
  bool passed = false;
  std::optional<std::string> error;
  std::vector<std::string> via;
  bool skipped = false;

  bool operator==(const TestResult &) const = default;
};

// A response kept across restarts (kind "selvor-response").
struct StoredResponse {
  std::string kind = "selvor-response";
  std::uint32_t schema_version = 1;
  std::string id;
  std::optional<std::string> error;
  std::optional<std::uint16_t> status;
  std::string status_text;
  bool ok = false;
  std::uint64_t duration_ms = 0;
  std::uint64_t size_bytes = 0;
  std::vector<HeaderPair> headers;
  std::optional<BlobReference> body;
  std::vector<TestResult> test_results;

  bool operator==(const StoredResponse &) const = default;
};

// The stored responses a workspace still refers to (kind "selvor-response-refs").
struct ResponseRefs {
  std::string kind = "selvor-response-refs";
  std::uint32_t schema_version = 1;
  // Ascending byte order, no duplicates.
  std::vector<std::string> ids;

  bool operator==(const ResponseRefs &) const = default;
};

} // namespace selvor
