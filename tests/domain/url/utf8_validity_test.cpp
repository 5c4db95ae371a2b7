// The UTF-8 check skips ASCII a block at a time: a fault anywhere in or across a block is found.
#include "domain/url/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using selvor::url::is_valid_utf8;

TEST(Utf8Validity, ASequenceIsJudgedWhereverItFallsInTheAsciiAroundIt) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"\xC3\xA9", true},          // é
      {"\xE2\x82\xAC", true},      // €
      {"\xF0\x9F\x98\x80", true},  // an emoji
      {"\x80", false},             // a continuation byte alone
      {"\xC3", false},             // a lead byte cut short
      {"\xE2\x82", false},         // a three-byte sequence cut short
      {"\xC0\xAF", false},         // an overlong "/"
      {"\xED\xA0\x80", false},     // a surrogate
      {"\xF5\x80\x80\x80", false}, // past U+10FFFF
      {"\xFF", false},
  };
  for (const Case &c : cases)
    for (std::size_t at = 0; at <= 140; ++at) // across the first two blocks of 64
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
        const std::string text =
            std::string(at, 'a') + std::string(c.bytes) + std::string(after, 'b');
        EXPECT_EQ(is_valid_utf8(text), c.valid) << "at " << at << ", " << after << " after";
      }
}

} // namespace
