#include "gui/text/ascii.h"

#include <cstdint>

namespace gui {
namespace {

// Reads the first four characters and ignores the rest, so callers can pass all the remaining
// text. "00e9" gives 0xE9.
std::optional<std::uint32_t> hex4(std::string_view s) {
  if (s.size() < 4)
    return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s.substr(0, 4)) {
    const int digit = hex_digit_value(c);
    if (digit < 0)
      return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  return v;
}

} // namespace

// Bytes outside A to Z pass through, so UTF-8 sequences stay intact.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = ascii_lower(c);
  return out;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits go in the lead byte, then two groups of 6.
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

std::optional<std::string> json_string_value(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  // `last == first` rejects a lone quote, which would otherwise serve as both the opening and the
  // closing one.
  if (first == std::string_view::npos || last == first || text[first] != '"' || text[last] != '"')
    return std::nullopt;
  const std::string_view body = text.substr(first + 1, last - first - 1);
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20)
      return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the end of the body would be escaping the closing quote, so the literal is
    // unterminated.
    if (++i == body.size())
      return std::nullopt;
    switch (body[i]) {
    case '"':
    case '\\':
    case '/':
      out += body[i];
      break;
    case 'b':
      out += '\b';
      break;
    case 'f':
      out += '\f';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'u': {
      auto cp = hex4(body.substr(i + 1));
      if (!cp)
        return std::nullopt;
      // Stops on the last hex digit; the loop's own increment steps past it.
      i += 4;
      if (*cp >= 0xD800 && *cp < 0xDC00) {
        if (body.substr(i + 1, 2) != "\\u")
          return std::nullopt;
        auto low = hex4(body.substr(i + 3));
        if (!low || *low < 0xDC00 || *low > 0xDFFF)
          return std::nullopt;
        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
        return std::nullopt;
      }
      append_utf8(out, *cp);
      break;
    }
    default:
      return std::nullopt;
    }
  }
  return out;
}

} // namespace gui
