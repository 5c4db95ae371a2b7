/*
 * Changes the case of texts and characters and recognizes white space, answering for ASCII
 * directly where it can and asking ICU for the rest.
 */
#include "scrivel/packages/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace scrivel {

namespace {

std::string mapped(std::string_view s, bool upper) {
  bool ascii = true;
  for (unsigned char c : s)
    ascii = ascii && c < 0x80;
  // ASCII letters differ from their other case only in the bit 0x20 ('a' is 0x61, 'A' is 0x41), so
  // flipping it is enough and no conversion to UTF-16 is needed.
  if (ascii) {
    std::string out(s);
    for (char &c : out)
      if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
        c = static_cast<char>(c ^ 0x20);
    return out;
  }
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // The root locale keeps the result independent of the machine's settings; under Turkish rules,
  // for example, "i" would not become "I".
  if (upper)
    u.toUpper(icu::Locale::getRoot());
  else
    u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

char32_t mapped_char(char32_t c, bool upper) {
  icu::UnicodeString u(static_cast<UChar32>(c));
  if (upper)
    u.toUpper(icu::Locale::getRoot());
  else
    u.toLower(icu::Locale::getRoot());
  // "ß" becomes "SS" in upper case, which does not fit one character, so it is returned unchanged.
  if (u.countChar32() != 1)
    return c;
  return static_cast<char32_t>(u.char32At(0));
}

} // namespace

bool is_unicode_white_space(char32_t c) noexcept {
  // The range 0x09 to 0x0d holds tab, line feed, vertical tab, form feed and carriage return.
  if (c < 0x80)
    return c == ' ' || (c >= 0x09 && c <= 0x0d);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string text_to_upper(std::string_view s) { return mapped(s, true); }
std::string text_to_lower(std::string_view s) { return mapped(s, false); }
char32_t char_to_upper(char32_t c) { return mapped_char(c, true); }
char32_t char_to_lower(char32_t c) { return mapped_char(c, false); }

} // namespace scrivel
