#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hex digits, read and written: here so that the platform layer, which sits below the domain,
// shares them with it.
namespace selvor {

// 0 to 15 for a hex digit of either case, else -1.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The hex digits by value, for writing.
inline constexpr std::string_view hex_digits_lower = "0123456789abcdef";
inline constexpr std::string_view hex_digits_upper = "0123456789ABCDEF";

enum class HexCase : std::uint8_t { lower, upper };

// Appends the two hex digits of a byte, the high half first.
inline void append_hex_byte(std::string &out, unsigned char byte,
                            HexCase letters = HexCase::lower) {
  const std::string_view digits = letters == HexCase::upper ? hex_digits_upper : hex_digits_lower;
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// Each byte as two hex digits.
inline std::string hex_text(std::string_view bytes, HexCase letters = HexCase::lower) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes)
    append_hex_byte(out, static_cast<unsigned char>(b), letters);
  return out;
}

} // namespace selvor
