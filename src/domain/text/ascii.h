#pragma once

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

// 0 to 15 for a hex digit of either case, else -1.
int hex_digit_value(char c);

// The hex digits by value, for writing.
inline constexpr std::string_view hex_digits_lower = "0123456789abcdef";
inline constexpr std::string_view hex_digits_upper = "0123456789ABCDEF";

enum class HexCase : std::uint8_t { lower, upper };

// Appends the two hex digits of a byte, the high half first.
void append_hex_byte(std::string &out, unsigned char byte, HexCase letters = HexCase::lower);

// Each byte as two hex digits.
std::string hex_text(std::string_view bytes, HexCase letters = HexCase::lower);

// Appends a code point as UTF-8 (1 to 4 bytes; the caller passes valid code points).
void append_utf8(std::string &out, char32_t code_point);

} // namespace selvor
