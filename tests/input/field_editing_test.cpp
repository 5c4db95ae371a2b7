/*
 * Tests the text rules behind field editing: word jumps, spotting a pasted curl command and
 * reading a number setting. All are plain functions of their arguments.
 */
#include "input/field_editing.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;

TEST(FieldEditing, WordsCrossLinesAndSkipWhiteSpaceFirst) {
  EXPECT_EQ(word_left_of("foo  bar", 8), 5u);
  // Punctuation ends a word, so the jump from the end stops after the dot.
  EXPECT_EQ(word_left_of("a.b", 3), 2u);
  // The two spaces and the line break are skipped first, then "ab", which leads to 0.
  EXPECT_EQ(word_left_of("ab\n  ", 5), 0u);
  EXPECT_EQ(word_right_of("  foo-bar", 0), 5u);
  EXPECT_EQ(word_right_of("x", 1), 1u);
}

TEST(FieldEditing, CurlCommandsByTheirFirstWord) {
  for (auto t : {"curl https://x", "/usr/bin/curl -v x", "  \\\ncurl x", "curl"})
    EXPECT_TRUE(is_curl_command(t)) << t;
  for (auto t : {"curly x", "https://curl.se", "", "wget curl"})
    EXPECT_FALSE(is_curl_command(t)) << t;
}

TEST(FieldEditing, SettingNumbersAreBoundedAndCheckedWithAMessage) {
  using R = std::optional<uint64_t>;
  EXPECT_EQ(parse_setting_number(" +30 ", UINT64_MAX).value(), R{30});
  // Empty text is accepted and means no number, which differs from the errors below; the last of
  // those is UINT64_MAX plus one.
  EXPECT_EQ(parse_setting_number("", UINT64_MAX).value(), R{});
  for (auto bad : {"30s", "-", "+", "-1", "1.5", "18446744073709551616"})
    EXPECT_FALSE(parse_setting_number(bad, UINT64_MAX).has_value()) << bad;
  EXPECT_EQ(parse_setting_number("18446744073709551615", UINT64_MAX).value(), R{UINT64_MAX});
  // Redirects are kept in 32 bits: 4294967296 would have wrapped to 0 and turned them off.
  EXPECT_EQ(parse_setting_number("4294967295", max_redirects_limit).value(), R{4294967295u});
  auto over = parse_setting_number("4294967296", max_redirects_limit);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "Enter a number no greater than 4294967295.");
}

} // namespace
