/*
 * Trims, changes case and compares by ASCII rules alone, and converts between code points, UTF-8
 * and UTF-16. Bytes outside the ASCII letters pass through the case functions unchanged, so UTF-8
 * text keeps its length and its other characters.
 */
#include "domain/text/ascii.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace selvor {

std::string_view trim_ascii(std::string_view text, std::string_view spaces) {
  const std::size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos)
    return {};
  // A character to keep exists by now, so the search from the end succeeds: "  ab " has first 2
  // and last 3, which gives length 2.
  return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = ascii_lower(c);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

bool starts_with_iequals_ascii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals_ascii(text.substr(0, prefix.size()), prefix);
}

// Puts the length marker in the first byte and six bits in each later one: U+20AC becomes E2 82
// AC. Code points must not exceed 0x10FFFF.
void append_utf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string utf16_of_utf8(std::string_view utf8) {
  std::u16string out;
  // One unit per byte is enough: even a four-byte sequence becomes two units.
  out.reserve(utf8.size());
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(utf8.size());
  while (i < n) {
    UChar32 c;
    // Moves `i` past the sequence it read, and sets `c` negative when the bytes are malformed.
    U8_NEXT(utf8.data(), i, n, c);
    if (c < 0)
      c = 0xFFFD; // a byte that is no UTF-8
    // Code points past 16 bits need a surrogate pair: U+1F600 becomes D83D DE00.
    if (c > 0xFFFF) {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

} // namespace selvor
