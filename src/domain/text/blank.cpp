/*
 * Finds and trims Unicode white space in UTF-8 text, decoding one character at a time, forwards
 * from the start and backwards from the end. A byte that starts no complete sequence decodes to
 * U+FFFD with length 1, so every scan moves on. A trimmed result is a view into the caller's text
 * and is valid only as long as that text.
 */
#include "domain/text/blank.h"

namespace selvor {

namespace {

// Decodes the UTF-8 character starting at `i`; invalid bytes decode as themselves (never
// white space) with length 1.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t &len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b0 < 0x80)
    return b0;
  // A stray continuation byte gives 0; a sequence that would run past the end is refused before
  // its bytes are read.
  std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size())
    return 0xFFFD;
  // Keeps the lead byte's payload: for E2 80 89, n is 3 and the mask 0x0F, so the result is
  // U+2009.
  char32_t c = b0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80)
      return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  len = n;
  return c;
}

// Start of the UTF-8 character that ends at `end` (exclusive).
std::size_t char_start_before(std::string_view s, std::size_t end) {
  // `end` must be above 0. The walk goes back over at most three continuation bytes.
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

} // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size()) {
    std::size_t len = 0;
    if (!is_unicode_white_space(decode_at(text, b, len)))
      break;
    b += len;
  }
  std::size_t e = text.size();
  while (e > b) {
    const std::size_t start = char_start_before(text, e);
    std::size_t len = 0;
    const char32_t c = decode_at(text, start, len);
    // The character must end exactly at `e`. For a space followed by a stray 0x80, the walk back
    // lands on the space, whose length 1 falls short of `e`, so nothing is cut.
    if (start + len != e || !is_unicode_white_space(c))
      break;
    e = start;
  }
  return text.substr(b, e - b);
}

bool is_blank(std::string_view text) { return trim_unicode(text).empty(); }

bool contains_unicode_white_space(std::string_view text) {
  return find_unicode_white_space(text) != std::string_view::npos;
}

std::size_t find_unicode_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 0;
    if (is_unicode_white_space(decode_at(text, i, len))) {
      return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

} // namespace selvor
