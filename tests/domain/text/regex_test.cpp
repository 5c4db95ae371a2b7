#include "domain/text/regex.h"

#include <gtest/gtest.h>

#include <string>

namespace selvor {
namespace {

TEST(CachedRegex, CompilesEachPatternOnceAndMatches) {
  const std::string built = std::string("\\b") + "token" + "\\b";
  const Regex &first = cached_regex(built);
  const Regex &again = cached_regex("\\btoken\\b");
  EXPECT_EQ(&first, &again);
  EXPECT_NE(&first, &cached_regex("\\btokens\\b"));
  EXPECT_TRUE(first.search("a token here"));
  EXPECT_FALSE(first.search("tokens"));
  EXPECT_EQ(first.replace_all("token, token", "x"), "x, x");
}

} // namespace
} // namespace selvor
