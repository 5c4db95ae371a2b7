#pragma once

#include "domain/records/header_pair.h"
#include "domain/records/stored_response.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {

// A variable change made during an exchange, applied on the main thread afterwards.
struct VariableWrite {
  std::string name;
  std::string value;
  VarTarget target = VarTarget::environment;

  bool operator==(const VariableWrite &) const = default;
};

// Where the lines of the display text start, and its foldable bracket blocks.
struct ResponseLineIndex {
  std::vector<std::uint32_t> line_starts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> folds; // first and last line

  bool operator==(const ResponseLineIndex &) const = default;
};

// The in-memory result of one exchange.
struct ResponseRecord {
  std::string status_text;
  std::vector<HeaderPair> headers;
  std::string body; // UTF-8; invalid sequences replaced
  ResponseLineIndex line_index;
  std::vector<TestResult> test_results;
  std::vector<VariableWrite> variable_writes;
  std::optional<std::string> error;
  // The body bytes as received, kept only while they differ from `body` or the response is
  // an image.
  std::optional<std::string> raw;
  // Not set, set to no request, or the name of the request a script chose to run next.
  std::optional<std::optional<std::string>> next_request;
  // What the body view shows; null means the body itself.
  std::shared_ptr<const std::string> display;
  std::uint64_t duration_ms = 0;
  std::uint64_t size_bytes = 0;
  // 0: not formatted yet. See next_display_revision().
  std::uint64_t display_revision = 0;
  std::optional<std::uint16_t> status;
  bool ok = false;
  bool skipped = false;
  bool stop = false;
  std::uint8_t body_form = 2;

  const std::string &display_text() const { return display ? *display : body; }
  // Replaces the display text and stamps a new revision.
  void set_display(std::string text);
};

// A fresh stamp from one process-wide counter; never 0.
std::uint64_t next_display_revision();

// Bytes decoded as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

} // namespace selvor
