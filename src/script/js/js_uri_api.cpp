// JavaScript's URI functions: percent-encoding of UTF-8 bytes with each function's own set of
// characters left as they are, and decoding that refuses malformed text as URIError.
#include "script/js/js_object_model.h"
#include "script/js/js_runtime.h"
#include "script/js/js_values.h"

#include "base/hex.h"
#include "script/native_flags.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::P;

// Both encoders leave these marks alone, besides ASCII letters and digits. "%" is in neither set,
// so a text that already holds escapes has them encoded again: "%20" becomes "%2520".
constexpr std::string_view component_marks = "-_.!~*'()";
// Used in both directions: encoding a whole URI leaves these characters bare, and decoding one
// leaves their escapes in place.
constexpr std::string_view uri_reserved = ";/?:@&=+$,#";

bool is_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Works byte by byte, so a character beyond ASCII becomes one escape for each of its UTF-8 bytes:
// "é" is C3 A9 and gives "%C3%A9".
std::string encode(std::string_view text, bool whole_uri) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // The unsigned value matters: a negative char shifted right would index outside the digits.
    const auto c = static_cast<unsigned char>(ch);
    if (is_alnum(c) || component_marks.find(ch) != std::string_view::npos ||
        (whole_uri && uri_reserved.find(ch) != std::string_view::npos)) {
      out += ch;
      continue;
    }
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot lead.
int sequence_length(unsigned char b) {
  // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF, so they yield 0
  // just as continuation bytes do.
  if (b < 0x80)
    return 1;
  if (b >= 0xC2 && b <= 0xDF)
    return 2;
  if (b >= 0xE0 && b <= 0xEF)
    return 3;
  if (b >= 0xF0 && b <= 0xF4)
    return 4;
  return 0;
}

// Decodes the escapes; with `whole_uri`, an escape of a reserved character stays as written.
std::optional<std::string> decode(std::string_view text, bool whole_uri) {
  std::string out;
  out.reserve(text.size());
  // Reads the escape at i as a byte, or gives -1 if there is no "%", too little text or a digit
  // that is not hex. "%2F" gives 2 * 16 + 15 = 47.
  auto byte_at = [&](std::size_t i) -> int {
    if (i + 2 >= text.size() + 0 || text[i] != '%')
      return -1;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
  };
  for (std::size_t i = 0; i < text.size();) {
    // Unescaped bytes are copied unchecked, so only sequences written as escapes are validated.
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    const int lead = i + 2 < text.size() ? byte_at(i) : -1;
    if (lead < 0)
      return std::nullopt;
    const int n = sequence_length(static_cast<unsigned char>(lead));
    if (n == 0)
      return std::nullopt;
    if (n == 1) {
      const char c = static_cast<char>(lead);
      // "%2F" stays "%2F" for a whole URI, where a bare "/" would change its structure, and
      // becomes "/" for a component. Appending the source slice also keeps the case of its hex
      // digits.
      if (whole_uri && uri_reserved.find(c) != std::string_view::npos)
        out.append(text.substr(i, 3));
      else
        out += c;
      i += 3;
      continue;
    }
    std::string bytes(1, static_cast<char>(lead));
    for (int k = 1; k < n; ++k) {
      // Each escape takes three characters, so in "%E2%82%AC" the continuation bytes are read at i
      // + 3 and i + 6. They must be escapes too; a raw byte ends the decoding.
      const std::size_t at = i + 3 * static_cast<std::size_t>(k);
      const int b = at + 2 < text.size() ? byte_at(at) : -1;
      // A continuation byte has the top bits 10, which is the range 80 to BF.
      if (b < 0 || (b & 0xC0) != 0x80)
        return std::nullopt;
      bytes += static_cast<char>(b);
    }
    // A second byte is sure to exist, as the one-byte case has already gone on to the next turn.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
        (b0 == 0xF4 && b1 >= 0x90))
      return std::nullopt;
    out += bytes;
    i += 3 * static_cast<std::size_t>(n);
  }
  return out;
}

NativeResult f_encode_component(const CallContext &, CallArgs a) {
  return Dynamic::from_text(encode(js_string_of(*a[0]), false));
}
NativeResult f_encode_uri(const CallContext &, CallArgs a) {
  return Dynamic::from_text(encode(js_string_of(*a[0]), true));
}
// Why a text does not decode, in the words of Bruno's sandbox: a "%" without two hex digits,
// a UTF-8 sequence cut short before its next "%", or bytes that are no UTF-8.
std::string_view bruno_decode_failure(std::string_view s) {
  // Called once decode has refused the text. It walks the same escapes again to find the first
  // thing wrong, so its lead-byte ranges need to match sequence_length.
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  auto byte_at = [&](std::size_t i) {
    // The two characters must have passed the hex test first, since std::stoi throws when it finds
    // no digits.
    return static_cast<unsigned char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%')
      continue;
    if (i + 2 >= s.size() || !hex(s[i + 1]) || !hex(s[i + 2]))
      return "expecting hex digit";
    const unsigned char lead = byte_at(i);
    // Leaves i on the escape's last digit; the loop's own increment, or the i + 1 below, then
    // reaches what follows.
    i += 2;
    if (lead < 0x80)
      continue;
    const int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : -1;
    if (more < 0)
      return "malformed UTF-8";
    for (int k = 0; k < more; ++k) {
      // "%E2%82" ends here: the lead wants two more bytes, the first is read, and the text is over
      // where the second "%" should be.
      if (i + 1 >= s.size() || s[i + 1] != '%')
        return "expecting %";
      if (i + 3 >= s.size() || !hex(s[i + 2]) || !hex(s[i + 3]))
        return "expecting hex digit";
      if ((byte_at(i + 1) & 0xC0) != 0x80)
        return "malformed UTF-8";
      i += 3;
    }
  }
  // Reached when each escape has the right shape but the sequence is still refused, as with the
  // overlong "%E0%80%80" or the surrogate "%ED%A0%80".
  return "malformed UTF-8";
}

NativeResult decoded(const CallContext &ctx, const Dynamic &v, bool whole_uri) {
  // The string form is kept in a local because a failure needs it a second time, to work out the
  // reason.
  const std::string from = js_string_of(v);
  auto text = decode(from, whole_uri);
  if (!text)
    return std::unexpected(js_engine_error(ctx, "URIError: URI malformed",
                                           "URIError: " + std::string(bruno_decode_failure(from))));
  return Dynamic::from_text(*text);
}
NativeResult f_decode_component(const CallContext &ctx, CallArgs a) {
  return decoded(ctx, *a[0], false);
}
NativeResult f_decode_uri(const CallContext &ctx, CallArgs a) { return decoded(ctx, *a[0], true); }

const scrivel::NativeFnDesc uri_table[] = {
    {"js_encode_uri_component", f_encode_component, P, 1, {T::any}, T::string},
    {"js_encode_uri", f_encode_uri, P, 1, {T::any}, T::string},
    {"js_decode_uri_component", f_decode_component, P, 1, {T::any}, T::string},
    {"js_decode_uri", f_decode_uri, P, 1, {T::any}, T::string},
};

} // namespace

std::span<const scrivel::NativeFnDesc> js_uri_functions() { return uri_table; }

} // namespace selvor::script
