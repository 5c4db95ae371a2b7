/*
 * Checks the text helpers by exact bytes: decoding a quoted JSON string, ASCII lowercasing, hex
 * digit values and UTF-8 encoding.
 */
#include "gui/text/ascii.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gui {
namespace {

TEST(GuiAsciiText, JsonStringValues) {
  struct Case {
    std::string_view text;
    // nullopt means the text is rejected, which differs from the empty string that a bare pair of
    // quotes yields.
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {R"("editor::Copy")", "editor::Copy"},
      {" \t\"a\\\"b\\\\c\\/d\" \n", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("")", ""},
      {R"("\ud83d")", std::nullopt},       // a lone high surrogate
      {R"("\ude00")", std::nullopt},       // a lone low surrogate
      {R"("\ud83d\u0041")", std::nullopt}, // a high surrogate with no low one
      {R"("\u12")", std::nullopt},
      {R"("\x41")", std::nullopt},
      {"\"a\tb\"", std::nullopt}, // raw control character
      {R"("a"b")", std::nullopt},
      {R"("open)", std::nullopt},
      {R"(")", std::nullopt},
      {"name", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(json_string_value(c.text), c.want) << c.text;
}

TEST(GuiAsciiText, CaseHexAndUtf8) {
  // The two bytes of É must pass through unchanged, since only ASCII letters are lowered.
  EXPECT_EQ(ascii_lower("Ctrl-Shift-\xc3\x89"), "ctrl-shift-\xc3\x89");
  std::string digits;
  // The rejected characters sit right beside the valid ranges: / and : around the digits, @ and `
  // before the letters, G and g after them.
  for (char c : std::string("09afAFgG/:@`"))
    digits += std::to_string(hex_digit_value(c)) + ",";
  EXPECT_EQ(digits, "0,9,10,15,10,15,-1,-1,-1,-1,-1,-1,");
  std::string out;
  // One code point for each UTF-8 length, from one byte to four.
  for (char32_t cp : {U'\x41', U'\xe9', U'\x20ac', U'\x1f600'})
    append_utf8(out, cp);
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

} // namespace
} // namespace gui
