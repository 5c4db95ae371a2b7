#pragma once

#include "script/translate/javascript/js_syntax_tree.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace selvor::bruno_script {

// What JavaScript finds in a script before running any of it, and the reads it fails when
// they run, from the scopes of its let, const and class names.
struct EarlyFindings {
  // A name declared twice where one is a let, const or class: the whole script is refused
  // ("SyntaxError: Identifier 'a' has already been declared"), at the second declaration.
  std::optional<std::string> redeclared;
  std::uint32_t redeclared_at = 0;
  // The identifiers that read or write a let, const or class name before its declaration
  // has run, in its own function: "let res = res.getBody()".
  std::set<std::uint32_t> before_initialization;
};

EarlyFindings find_early_errors(const js::JsTree &tree);

// The error such a read throws, as each sandbox words it.
std::string uninitialized_read_message(std::string_view name, bool bruno);

} // namespace selvor::bruno_script
