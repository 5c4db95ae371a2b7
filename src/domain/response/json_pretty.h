#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Deeper texts are not formatted: their indentation alone would be quadratic in size.
inline constexpr int max_json_depth = 128;

// A strict JSON text written back with a two-space indent, keys in document order and
// numbers exactly as written; none when the text is not JSON.
std::optional<std::string> pretty_print_json(std::string_view text);

} // namespace selvor
