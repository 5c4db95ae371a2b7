#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gui {

// The largest index <= `index` that starts a UTF-8 character (or the end).
size_t floor_char_boundary(std::string_view text, size_t index);
// The UTF-16 length of the UTF-8 prefix text[0, byte).
size_t utf8_to_utf16_offset(std::string_view text, size_t byte);
// The UTF-8 byte offset of UTF-16 offset `unit`, floored to a character boundary; the end when
// past it.
size_t utf16_to_utf8_offset(std::string_view text, size_t unit);
size_t utf16_length(std::string_view text);

} // namespace gui
