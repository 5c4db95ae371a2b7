#pragma once

#include "base/hex.h"

#include <cstdint>
#include <string>
#include <string_view>

// The small ASCII and UTF-8 text rules of Selvor's code: protocols, file formats and keys are
// case-insensitive and trimmed in ASCII only.
namespace selvor {

// The C locale's white space.
inline constexpr std::string_view ascii_space = " \t\n\v\f\r";

// The text without the given characters at either end.
std::string_view trim_ascii(std::string_view text, std::string_view spaces = ascii_space);

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_iequals_ascii(std::string_view text, std::string_view prefix);

// Appends a code point as UTF-8 (1 to 4 bytes; the caller passes valid code points).
void append_utf8(std::string &out, char32_t code_point);
// The UTF-16 code units of a UTF-8 text, a byte that is no UTF-8 read as U+FFFD.
std::u16string utf16_of_utf8(std::string_view utf8);

} // namespace selvor
