#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::input {

// Positions are UTF-8 byte offsets; each function clamps a position to the text and floors it
// to a character boundary first.

enum class CharClass : std::uint8_t { Whitespace, Word, Punctuation };
CharClass char_class(char32_t c);

// The character at `pos` and its length in bytes (U+FFFD with length 1 for a stray byte).
std::pair<char32_t, size_t> char_at(std::string_view text, size_t pos);
// The start of the character that ends at `pos`.
size_t prev_char_boundary(std::string_view text, size_t pos);
size_t next_char_boundary(std::string_view text, size_t pos);
size_t clamp_floor(std::string_view text, size_t pos);

// Extended grapheme cluster boundaries.
size_t next_grapheme_boundary(std::string_view text, size_t pos);
size_t prev_grapheme_boundary(std::string_view text, size_t pos);
size_t floor_grapheme_boundary(std::string_view text, size_t pos);
bool is_grapheme_boundary(std::string_view text, size_t pos);

// Word motions that stop before line breaks.
size_t next_word_end(std::string_view text, size_t pos);
size_t prev_word_start(std::string_view text, size_t pos);
// The run of one character class around `pos` (double-click selection).
std::pair<size_t, size_t> word_range_at(std::string_view text, size_t pos);

// The whole lines that a range covers, the end including the last line's line feed.
std::pair<size_t, size_t> line_range_for(std::string_view text, size_t start, size_t end);
std::vector<size_t> line_starts_in(std::string_view text, size_t start, size_t end);
size_t line_start_of(std::string_view text, size_t pos);
size_t line_end_of(std::string_view text, size_t pos); // before the line feed
size_t column_at(std::string_view text, size_t pos);
// The leading spaces and tabs of the line holding `pos`: (line start, length).
std::pair<size_t, size_t> line_indent_at(std::string_view text, size_t pos);

// UTF-16 offsets of the platform to bytes; an offset inside a surrogate pair moves to the
// end of that character.
size_t utf16_to_byte(std::string_view text, size_t unit);
std::pair<size_t, size_t> utf16_range_to_bytes(std::string_view text, size_t a, size_t b);

size_t char_count(std::string_view text);

} // namespace selvor::input
