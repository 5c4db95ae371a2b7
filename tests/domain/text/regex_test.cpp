/*
 * Covers the shared cache of compiled patterns and the JavaScript reading of patterns. The second
 * test goes through a helper that compiles, matches from offset 0 and returns the matched text, or
 * a marker when nothing matches.
 */
#include "domain/text/regex.h"

#include <gtest/gtest.h>

#include <string>

namespace selvor {
namespace {

TEST(CachedRegex, CompilesEachPatternOnceAndMatches) {
  const std::string built = std::string("\\b") + "token" + "\\b";
  const Regex &first = cached_regex(built);
  // The text equals the one joined at run time but lives in another string, so equal addresses
  // show that the cache goes by content.
  const Regex &again = cached_regex("\\btoken\\b");
  EXPECT_EQ(&first, &again);
  EXPECT_NE(&first, &cached_regex("\\btokens\\b"));
  // The reference is used after a further pattern was cached, so adding entries must not move
  // earlier ones.
  EXPECT_TRUE(first.search("a token here"));
  EXPECT_FALSE(first.search("tokens"));
  EXPECT_EQ(first.replace_all("token, token", "x"), "x, x");
}

// Patterns from scripts follow JavaScript where PCRE2's defaults differ.
TEST(JavaScriptRegex, ReadsPatternsTheWayJavaScriptDoes) {
  auto matched = [](std::string_view pattern, std::string_view flags, std::string_view subject) {
    auto re = Regex::javascript(pattern, flags);
    EXPECT_TRUE(re) << pattern << ": " << re.error();
    if (!re)
      return std::string("<no pattern>");
    // Group 0 is the whole match, held as start and end offsets; their difference is the length.
    auto g = re->match_from(subject, 0);
    return g ? std::string(subject.substr((*g)[0]->first, (*g)[0]->second - (*g)[0]->first))
             : std::string("<none>");
  };
  EXPECT_EQ(matched("(?<=\\$)\\d+", "", "cost $42"), "42");
  EXPECT_EQ(matched("(a)\\1", "", "xaa"), "aa");
  EXPECT_EQ(matched("(a)?b\\1", "", "b"), "b") << "an unset group matches empty";
  EXPECT_EQ(matched("\\u0041", "", "A"), "A");
  EXPECT_EQ(matched("\\w+", "", "\u00e9t\u00e9"), "t") << "\\w is ASCII";
  EXPECT_EQ(matched("\\d", "", "\u0663 7"), "7");
  EXPECT_EQ(matched("b$", "", "b\n"), "<none>") << "$ is the very end";
  EXPECT_EQ(matched("^b$", "m", "a\nb\nc"), "b");
  EXPECT_EQ(matched("a.c", "", "a\nc"), "<none>");
  EXPECT_EQ(matched("a.c", "s", "a\nc"), "a\nc");
  EXPECT_EQ(matched("\u00e4", "i", "\u00c4"), "\u00c4");
  auto named = Regex::javascript("(?<y>\\d+)-(?<m>\\d+)", "");
  ASSERT_TRUE(named);
  // Names come sorted by name and not by number, so "m" (group 2) precedes "y" (group 1).
  EXPECT_EQ(named->group_names(),
            (std::vector<std::pair<std::string, std::size_t>>{{"m", 2}, {"y", 1}}));
  EXPECT_FALSE(Regex::javascript("(", ""));
  EXPECT_FALSE(Regex::javascript("a{2,1}", ""));
  // A pattern that backtracks without end stops at its bounds.
  auto runaway = Regex::javascript("(a+)+$", "");
  ASSERT_TRUE(runaway);
  EXPECT_FALSE(runaway->match_from(std::string(40, 'a') + "b", 0));
}

} // namespace
} // namespace selvor
