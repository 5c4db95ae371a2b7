#pragma once

#include "script/translate/javascript/js_syntax_tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::js {

struct JsParseError {
  // Carries its own line and column: "Syntax error at 3:7: unexpected ')'".
  std::string message;
  std::uint32_t offset = 0;
};

struct JsParseResult {
  JsTree tree;
  std::vector<JsParseError> errors;
  bool gave_up = false;
};

// Parses a script as an ECMAScript module (no JSX, no TypeScript). Never fails: what the parser
// could not read is reported and left out of the tree, or kept as an Unsupported node. Nesting
// deeper than the reader follows becomes an Unsupported node too, so the tree's depth is bounded.
JsParseResult parse_javascript(std::string_view text);

// The deepest nesting the reader follows.
inline constexpr std::uint32_t kMaxTreeDepth = 256;

// The largest script the parser is given; beyond it a script is refused with a message.
inline constexpr std::size_t kMaxScriptBytes = 512 * 1024;
// How many tokens a script may leave open at once (unclosed brackets, operators waiting for
// their operand, a statement not yet ended); a script over it is refused before parsing.
inline constexpr std::uint32_t kMaxOpenTokens = 16384;
// How long one parse may take before it is given up, in microseconds.
inline constexpr std::uint64_t kParseTimeoutMicros = 3'000'000;

// Where a script leaves more than kMaxOpenTokens tokens open, if it does. A linear scan that
// over-counts: the parser's stack never holds more entries than this count, give or take a
// few per bracket.
std::optional<std::uint32_t> deep_nesting_offset(std::string_view text);

} // namespace selvor::js
