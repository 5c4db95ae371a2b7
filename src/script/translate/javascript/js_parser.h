#pragma once

#include "script/translate/javascript/js_syntax_tree.h"

#include <cstdint>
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

} // namespace selvor::js
