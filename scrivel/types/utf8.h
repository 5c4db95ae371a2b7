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

// Bytes read as UTF-8 text: each invalid or cut sequence (its longest valid beginning, or one
// byte) becomes one U+FFFD, so a cut three-byte character is one replacement, not two.
inline std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int len = 0;
    unsigned char lo = 0x80, hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf)
      len = 2;
    else if (b >= 0xe0 && b <= 0xef) {
      len = 3;
      lo = b == 0xe0 ? 0xa0 : 0x80;
      hi = b == 0xed ? 0x9f : 0xbf;
    } else if (b >= 0xf0 && b <= 0xf4) {
      len = 4;
      lo = b == 0xf0 ? 0x90 : 0x80;
      hi = b == 0xf4 ? 0x8f : 0xbf;
    }
    std::size_t k = i + 1;
    for (int n = 1; len > 0 && n < len && k < s.size(); ++n, ++k) {
      const unsigned char c = byte(k);
      if (c < (n == 1 ? lo : 0x80) || c > (n == 1 ? hi : 0xbf))
        break;
    }
    if (len > 0 && k == i + static_cast<std::size_t>(len)) {
      out.append(s.substr(i, static_cast<std::size_t>(len)));
    } else {
      out += "\xef\xbf\xbd";
    }
    i = k;
  }
  return out;
}

inline std::u32string utf8_chars(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();)
    out.push_back(utf8_next(s, i));
  return out;
}

} // namespace scrivel
