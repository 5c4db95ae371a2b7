#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::script {

// Where a Scrivel script stops parsing, for its editor: a send would fail on it.
struct NativeSyntaxError {
  // Zero-based line of the text; none when the parser gives no place.
  std::optional<std::size_t> line;
  std::string message;
};

// The first syntax error of a Scrivel script, or none when it parses. The last texts asked
// about are kept, so the editor can ask on every frame.
std::optional<NativeSyntaxError> native_syntax_error(std::string_view code);

} // namespace selvor::script
