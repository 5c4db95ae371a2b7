#pragma once

#include "domain/records/header_pair.h"
#include "domain/records/stored_response.h"
#include "domain/records/variables.h"
#include "domain/response/body_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// A variable change made during an exchange, applied on the main thread afterwards.
struct VariableWrite {
  std::string name;
  std::string value;
  VarTarget target = VarTarget::environment;
  // A capture rule's outcome (reported in the status line), not a script's change.
  bool capture = false;
  // Why the capture could not be read; such a write writes nothing.
  std::optional<std::string> error;
  // Removes the variable instead of setting it; the name "*" empties the whole list.
  bool remove = false;

  bool operator==(const VariableWrite &) const = default;
};

// The in-memory result of one exchange. Its body, raw bytes, display text, line index and
// display revision are the body view's, so the viewer's formatting works on it directly.
struct ResponseRecord : ResponseBodyView {
  std::string status_text;
  std::vector<HeaderPair> headers;
  std::vector<TestResult> test_results;
  // What the request's scripts printed (print, log, console.log), in order.
  std::vector<std::string> console_lines;
  std::vector<VariableWrite> variable_writes;
  // The names the scripts set as their own variables (bru.setVar), to any value, even the one
  // the request's own row held: a run keeps them for its later requests.
  std::vector<std::string> locals_set;
  std::optional<std::string> error;
  // Why the token step before the exchange failed; the old token was sent.
  std::optional<std::string> token_failure;
  // What the user should know of an exchange that did not fail: why it ended where it did.
  std::optional<std::string> note;
  // Not set, set to no request, or the name of the request a script chose to run next.
  std::optional<std::optional<std::string>> next_request;
  std::uint64_t duration_ms = 0;
  std::uint64_t size_bytes = 0;
  std::optional<std::uint16_t> status;
  bool ok = false;
  bool skipped = false;
  bool stop = false;
  // No marker of how scripts should read the body travels with the record: the script host
  // reads the body as JSON whenever it parses, so a fixed marker would say nothing.
};

// The body view's formatting, except that bytes that are not text (an image, an archive) show
// as one line with their size and type instead of as replaced characters.
void format_response_body(ResponseRecord &r);
// That line, or none for a body that is text.
std::optional<std::string> binary_body_note(const ResponseRecord &r);

} // namespace selvor
