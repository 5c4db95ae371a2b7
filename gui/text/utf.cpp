/*
 * Maps offsets between UTF-8 bytes and UTF-16 units by walking from the start of the text, sizing
 * each character by its lead byte alone without checking the bytes after it.
 */
#include "gui/text/utf.h"

#include <algorithm>

namespace gui {

namespace {
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
// Length in bytes of the character starting with `c` (1 for a stray byte).
size_t sequence_length(unsigned char c) {
  if (c >= 0xF0)
    return 4;
  if (c >= 0xE0)
    return 3;
  if (c >= 0xC0)
    return 2;
  return 1;
}
} // namespace

size_t floor_char_boundary(std::string_view text, size_t index) {
  if (index >= text.size())
    return text.size();
  while (index > 0 && is_continuation(static_cast<unsigned char>(text[index])))
    --index;
  return index;
}

size_t utf8_to_utf16_offset(std::string_view text, size_t byte) {
  size_t units = 0;
  for (size_t i = 0; i < text.size() && i < byte;) {
    size_t n = sequence_length(static_cast<unsigned char>(text[i]));
    // Four-byte characters take a surrogate pair. A `byte` inside a character counts it whole:
    // byte 1 of "é" gives 1.
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

size_t utf16_to_utf8_offset(std::string_view text, size_t unit) {
  size_t units = 0, i = 0;
  while (i < text.size()) {
    size_t n = sequence_length(static_cast<unsigned char>(text[i]));
    size_t w = n == 4 ? 2 : 1;
    // Stops before a character that would pass `unit`: unit 1 of a leading emoji splits its pair,
    // so the result is byte 0.
    if (units + w > unit)
      break;
    units += w;
    i += n;
  }
  // A sequence cut short by the end of the text carries `i` past it.
  return std::min(i, text.size());
}

size_t utf16_length(std::string_view text) { return utf8_to_utf16_offset(text, text.size()); }

} // namespace gui
