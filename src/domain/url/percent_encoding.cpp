#include "domain/url/percent_encoding.h"

#include "domain/text/ascii.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selvor::url {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80)
    return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0)
      lo = 0xA0;
    if (b0 == 0xED)
      hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0)
      lo = 0x90;
    if (b0 == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size())
    return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
      return 0;
  }
  return len;
}

} // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E)
    return true;
  switch (set) {
  case EncodeSet::c0_control:
    return false;
  case EncodeSet::fragment:
    return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  case EncodeSet::query:
    return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  case EncodeSet::special_query:
    return in_encode_set(c, EncodeSet::query) || c == '\'';
  case EncodeSet::path:
    return in_encode_set(c, EncodeSet::query) || c == '?' || c == '`' || c == '{' || c == '}';
  case EncodeSet::userinfo:
    return in_encode_set(c, EncodeSet::path) || c == '/' || c == ':' || c == ';' || c == '=' ||
           c == '@' || (c >= '[' && c <= '^') || c == '|';
  case EncodeSet::component:
    return in_encode_set(c, EncodeSet::userinfo) || (c >= '$' && c <= '&') || c == '+' || c == ',';
  case EncodeSet::form_urlencoded:
    return in_encode_set(c, EncodeSet::component) || c == '!' || (c >= '\'' && c <= ')') ||
           c == '~';
  case EncodeSet::uri_component:
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' ||
             c == '(' || c == ')');
  case EncodeSet::unreserved:
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '-' || c == '_' || c == '.' || c == '~');
  }
  return true;
}

void percent_encode_append(std::string &out, std::string_view text, EncodeSet set) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_encode_set(c, set)) {
      out += '%';
      append_hex_byte(out, c, HexCase::upper);
    } else {
      out += ch;
    }
  }
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  percent_encode_append(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// Whether the 64 bytes at `p` are all ASCII.
bool is_ascii64(const char *p) {
#if defined(__SSE2__)
  const auto at = [p](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
  };
  const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)));
  return _mm_movemask_epi8(any) == 0;
#else
  std::uint64_t words[8];
  std::memcpy(words, p, sizeof words);
  std::uint64_t any = 0;
  for (const std::uint64_t w : words)
    any |= w;
  return (any & 0x8080808080808080ULL) == 0;
#endif
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  for (std::size_t i = 0; i < bytes.size();) {
    // Sixty-four, thirty-two, then eight ASCII bytes at a time: most texts are mostly ASCII,
    // and a streamed body is checked as fast as it lands.
    if (i + 64 <= bytes.size() && is_ascii64(bytes.data() + i)) {
      i += 64;
      continue;
    }
    if (i + 32 <= bytes.size()) {
      std::uint64_t words[4];
      std::memcpy(words, bytes.data() + i, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & high_bits) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= bytes.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & high_bits) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t len = utf8_sequence_length(bytes, i);
    if (len == 0)
      return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes))
    return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = utf8_sequence_length(bytes, i);
    if (len > 0) {
      out.append(bytes.substr(i, len));
      i += len;
      continue;
    }
    // One replacement per maximal invalid prefix, as the Encoding standard decodes.
    out += "\xEF\xBF\xBD";
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t want = b0 >= 0xF0 && b0 <= 0xF4   ? 4
                       : b0 >= 0xE0 && b0 <= 0xEF ? 3
                       : b0 >= 0xC2 && b0 <= 0xDF ? 2
                                                  : 1;
    std::size_t k = 1;
    for (; k < want && i + k < bytes.size(); ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      unsigned char lo = 0x80, hi = 0xBF;
      if (k == 1) {
        if (b0 == 0xE0)
          lo = 0xA0;
        if (b0 == 0xED)
          hi = 0x9F;
        if (b0 == 0xF0)
          lo = 0x90;
        if (b0 == 0xF4)
          hi = 0x8F;
      }
      if (b < lo || b > hi)
        break;
    }
    i += k;
  }
  return out;
}

} // namespace selvor::url
