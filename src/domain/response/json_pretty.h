#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// Deeper texts are not formatted: their indentation alone would be quadratic in size.
inline constexpr int max_json_depth = 128;

// A strict JSON text written back with a two-space indent, keys in document order and
// numbers exactly as written; none when the text is not JSON.
std::optional<std::string> pretty_print_json(std::string_view text);

// Gets each line of the formatted text in order: where its first token is in the text (or
// white space before it), its depth and its text without the line break; false stops.
using PrettyJsonLineSink = bool (*)(void *context, std::size_t source, int depth,
                                    std::string_view line);
// Formats as `pretty_print_json` does, keeping no more than a line of the result; false when
// the text is not JSON or the sink stopped.
bool for_each_pretty_json_line(std::string_view text, PrettyJsonLineSink sink, void *context);
// Appends one line of the formatted text, as the sink got it: from `source` at `depth`, of
// `length` bytes. The text is one that formats.
void append_pretty_json_line(std::string &out, std::string_view text, std::size_t source, int depth,
                             std::size_t length);

} // namespace selvor
