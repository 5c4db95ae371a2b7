/*
 * Checks the ASCII text helpers for trimming, case, comparison, hex and UTF-8 output through one
 * table. Each row holds a callable that turns its result into a string, so helpers with different
 * return types share one comparison. Bytes outside ASCII must pass through unchanged.
 */
#include "domain/text/ascii.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace selvor {
namespace {

TEST(AsciiText, Helpers) {
  struct Case {
    const char *what;
    std::function<std::string()> got;
    std::string want;
  };
  // Booleans appear as "1" or "0" through std::to_string. The hex input starting with \x00 needs
  // an explicit length of 5, since a plain C string would end at that byte.
  const Case cases[] = {
      {"trim both ends", [] { return std::string(trim_ascii(" \t\va b\f\r\n")); }, "a b"},
      {"trim all space", [] { return std::string(trim_ascii(" \n ")); }, ""},
      {"trim a given set keeps the others", [] { return std::string(trim_ascii("\f x \v", " ")); },
       "\f x \v"},
      {"trim leaves non-ASCII space", [] { return std::string(trim_ascii("\xc2\xa0x")); },
       "\xc2\xa0x"},
      {"lower", [] { return ascii_lower("Content-TYPE \xc3\x89"); }, "content-type \xc3\x89"},
      {"upper", [] { return ascii_upper("get \xc3\xa9"); }, "GET \xc3\xa9"},
      {"iequals", [] { return std::to_string(iequals_ascii("X-Api-Key", "x-API-key")); }, "1"},
      {"iequals length", [] { return std::to_string(iequals_ascii("ab", "abc")); }, "0"},
      {"iequals is ASCII only",
       [] { return std::to_string(iequals_ascii("\xc3\x89", "\xc3\xa9")); }, "0"},
      {"starts with",
       [] { return std::to_string(starts_with_iequals_ascii("Bearer x", "bearer ")); }, "1"},
      {"starts with, short text",
       [] { return std::to_string(starts_with_iequals_ascii("Be", "bearer")); }, "0"},
      {"hex digits",
       [] {
         std::string out;
         // The rejected characters include the direct neighbours of the valid ranges, such as /
         // and : around 0-9, to catch off-by-one bounds.
         for (char c : std::string("09afAFgG/:@`"))
           out += std::to_string(hex_digit_value(c)) + ",";
         return out;
       },
       "0,9,10,15,10,15,-1,-1,-1,-1,-1,-1,"},
      {"hex text, lower", [] { return hex_text(std::string("\x00\x0f\x10\xab\xff", 5)); },
       "000f10abff"},
      {"hex text, upper", [] { return hex_text("\xab\xcd\x09", HexCase::upper); }, "ABCD09"},
      {"hex byte appends",
       [] {
         std::string out = "%";
         // Output is appended, so the % survives; the next call omits the case and gets lower-case
         // e9.
         append_hex_byte(out, 0x2f, HexCase::upper);
         append_hex_byte(out, 0xe9);
         return out;
       },
       "%2Fe9"},
      {"UTF-8 of each length",
       [] {
         std::string out;
         // These encode to 1, 2, 3, 4 and 4 bytes, ending with the highest Unicode code point.
         for (char32_t cp : {U'\x41', U'\xe9', U'\x20ac', U'\x1f600', U'\x10ffff'})
           append_utf8(out, cp);
         return out;
       },
       "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.got(), c.want) << c.what;
}

} // namespace
} // namespace selvor
