/*
 * Checks that version text parses, orders and prints back as expected, and that malformed text is
 * refused with an exact message. The ordering test goes through a helper that parses each literal
 * first, so a parse failure there is reported with its text before any comparison result.
 */
#include "domain/update/semantic_version.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// A failed parse is recorded but does not stop the test: the default version is returned, so a
// comparison that follows may fail as well.
SemanticVersion v(std::string_view text) {
  auto parsed = parse_semantic_version(text);
  EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error().message);
  return parsed.value_or(SemanticVersion{});
}

TEST(SemanticVersion, PrecedenceFollowsTheReleaseNumberingRules) {
  // Each is below the next.
  const char *ordered[] = {"1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",    "1.0.0-beta.2",  "1.0.0-beta.11",
                           "1.0.0-rc.1",    "1.0.0",         "1.0.0+build",
                           "1.0.0+build.2", "1.0.1",         "1.1.0",
                           "2.0.0",         "10.0.0"};
  // The 14 entries give 13 neighbouring pairs, each compared both ways so that swapping the
  // arguments must flip the sign. A new entry has to go at its exact place in the order.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(compare_versions(v(ordered[i]), v(ordered[i + 1])), 0)
        << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_versions(v(ordered[i + 1]), v(ordered[i])), 0);
  }
  EXPECT_EQ(compare_versions(v("1.2.3-rc.1+x"), v("1.2.3-rc.1+x")), 0);
}

// The messages name the part at fault, and text that ends early is reported against the next
// number expected: "1" lacks its minor number, "1.2" its patch.
TEST(SemanticVersion, TextRoundTripsAndBadTextIsRefused) {
  EXPECT_EQ(v("9.9.9-beta.2+exp.sha.5114f85").text(), "9.9.9-beta.2+exp.sha.5114f85");
  struct Case {
    const char *text;
    const char *message;
  } bad[] = {
      {"", "empty string, expected a semantic version"},
      {"1.2", "unexpected end of input while parsing patch version number"},
      {"1", "unexpected end of input while parsing minor version number"},
      {"01.2.3", "invalid leading zero in major version number \"01\""},
      {"1.2.3.4", "unexpected character '.' after patch version number"},
      {"1.x.3", "unexpected character in minor version number \"x\""},
      {"1.2.3-", "empty identifier segment in pre-release"},
      {"1.2.3-01", "invalid leading zero in pre-release \"01\""},
      {"1.2.3+a..b", "empty identifier segment in build metadata"},
      {"1.2.3-a_b", "unexpected character in pre-release \"a_b\""},
      {"v1.2.3", "unexpected character in major version number \"v1\""},
      {"99999999999999999999.0.0", "value of major version number exceeds the largest number"},
  };
  for (const auto &c : bad) {
    auto parsed = parse_semantic_version(c.text);
    // This has to stop the test, since a successful parse has no error to read on the next line.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message, c.message) << c.text;
  }
}

} // namespace
} // namespace selvor
