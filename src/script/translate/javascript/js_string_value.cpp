#include "script/translate/javascript/js_string_value.h"

#include "domain/text/ascii.h"
#include "scrivel/tokenizer/string_literal.h"

#include <cstdint>

namespace selvor::js {
namespace {

// Scrivel's encoder, with what UTF-8 cannot hold replaced.
void append_utf8(std::string &out, std::uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    cp = 0xFFFD;
  scrivel::append_utf8(out, static_cast<char32_t>(cp));
}

// Reads `count` hex digits at raw[i]; -1 when they are not there.
long read_hex(std::string_view raw, std::size_t i, std::size_t count) {
  // The whole run must fit, so a body ending in \x4 gives -1 instead of a read past the view.
  if (i + count > raw.size())
    return -1;
  long v = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int h = hex_digit_value(raw[i + k]);
    if (h < 0)
      return -1;
    v = v * 16 + h;
  }
  return v;
}

} // namespace

std::string cook_string_body(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  // A high surrogate from a \u escape waits here for its low half.
  std::uint32_t pending_high = 0;
  // Zero can mean "nothing held" because a real high surrogate is at least 0xD800.
  auto flush_high = [&] {
    if (pending_high != 0) {
      append_utf8(out, 0xFFFD);
      pending_high = 0;
    }
  };
  auto put_code_unit = [&](std::uint32_t cu) {
    if (cu >= 0xDC00 && cu <= 0xDFFF && pending_high != 0) {
      append_utf8(out, 0x10000 + ((pending_high - 0xD800) << 10) + (cu - 0xDC00));
      pending_high = 0;
      return;
    }
    flush_high();
    if (cu >= 0xD800 && cu <= 0xDBFF)
      pending_high = cu;
    else
      append_utf8(out, cu);
  };
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    // A backslash that is the last byte has nothing to escape and is copied as it stands.
    if (c != '\\' || i + 1 >= raw.size()) {
      flush_high();
      out += c;
      ++i;
      continue;
    }
    const char e = raw[i + 1];
    i += 2;
    switch (e) {
    case 'n':
      flush_high();
      out += '\n';
      break;
    case 't':
      flush_high();
      out += '\t';
      break;
    case 'r':
      flush_high();
      out += '\r';
      break;
    case 'b':
      flush_high();
      out += '\b';
      break;
    case 'f':
      flush_high();
      out += '\f';
      break;
    case 'v':
      flush_high();
      out += '\v';
      break;
    case '0':
      flush_high();
      out += '\0';
      break;
    case '\r':
      flush_high();
      if (i < raw.size() && raw[i] == '\n')
        ++i;
      break;
    case '\n':
      flush_high();
      break;
    case 'x': {
      const long v = read_hex(raw, i, 2);
      flush_high();
      if (v < 0) {
        out += 'x';
      } else {
        append_utf8(out, static_cast<std::uint32_t>(v));
        i += 2;
      }
      break;
    }
    case 'u': {
      if (i < raw.size() && raw[i] == '{') {
        const std::size_t close = raw.find('}', i);
        long v = 0;
        bool ok = close != std::string_view::npos && close > i + 1;
        for (std::size_t k = i + 1; ok && k < close; ++k) {
          const int h = hex_digit_value(raw[k]);
          if (h < 0 || v > 0x10FFFF)
            ok = false;
          else
            v = v * 16 + h;
        }
        if (ok) {
          flush_high();
          append_utf8(out, static_cast<std::uint32_t>(v));
          i = close + 1;
        } else {
          flush_high();
          out += 'u';
        }
        break;
      }
      const long v = read_hex(raw, i, 4);
      if (v < 0) {
        flush_high();
        out += 'u';
      } else {
        put_code_unit(static_cast<std::uint32_t>(v));
        i += 4;
      }
      break;
    }
    default:
      flush_high();
      // U+2028 and U+2029 after a backslash are line continuations too.
      if (static_cast<unsigned char>(e) == 0xE2 && i + 1 < raw.size() &&
          static_cast<unsigned char>(raw[i]) == 0x80 &&
          (static_cast<unsigned char>(raw[i + 1]) == 0xA8 ||
           static_cast<unsigned char>(raw[i + 1]) == 0xA9)) {
        i += 2;
        break;
      }
      // For a multi-byte character e is just the first byte; the next rounds of the loop copy the
      // others.
      out += e;
      break;
    }
  }
  flush_high();
  return out;
}

} // namespace selvor::js
