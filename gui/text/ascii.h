#pragma once

#include <optional>
#include <string>
#include <string_view>

// The framework's small ASCII and UTF-8 text rules (key names, action arguments). Selvor's
// own code has its set in src/domain/text; the framework cannot see it.
namespace gui {

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
// 0 to 15 for a hex digit of either case, else -1.
int hex_digit_value(char c);
// Appends a code point as UTF-8 (1 to 4 bytes; the caller passes valid code points).
void append_utf8(std::string &out, char32_t code_point);
// The value of a JSON string literal, blanks around it allowed; none for any other text
// (bad escapes, lone surrogates, raw control characters).
std::optional<std::string> json_string_value(std::string_view text);

} // namespace gui
