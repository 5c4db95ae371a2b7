#include "domain/text/masked_text.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

TEST(MaskedText, OneStarPerCharacter) {
  struct Case {
    const char *text;
    std::size_t stars;
  };
  const Case cases[] = {
      {"", 0},
      {"hunter22", 8},
      {"pässwörd", 8},                     // two two-byte letters
      {"\xE2\x82\xAC\xF0\x9F\x94\x91", 2}, // a three-byte and a four-byte character
      {"a\xFF"
       "b",
       3}, // a stray byte is one character
  };
  for (const auto &c : cases)
    EXPECT_EQ(masked_text(c.text), std::string(c.stars, '*')) << c.text;
}

} // namespace
} // namespace selvor
