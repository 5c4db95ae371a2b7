#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivel {

// Decodes the character at s[i] and moves i past it; an invalid or cut sequence gives U+FFFD
// and moves one byte.
inline char32_t utf8_next(std::string_view s, std::size_t &i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xfffd;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    c = (c << 6) | (cb & 0x3f);
  }
  i += len;
  return c;
}

inline std::u32string utf8_chars(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();)
    out.push_back(utf8_next(s, i));
  return out;
}

} // namespace scrivel
