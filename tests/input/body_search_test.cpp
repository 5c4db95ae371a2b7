/*
 * Pins down the search inside a response body: finding matches, stepping through them and
 * scrolling to one. The three functions are tested separately, each with literal arguments.
 */
#include "input/body_search.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;

TEST(BodySearch, MatchesIgnoreAsciiCaseAndNeverOverlap) {
  using M = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(body_search_matches("xABab", "ab"), (M{{1, 3}, {3, 5}}));
  EXPECT_EQ(body_search_matches("aaaa", "aa"), (M{{0, 2}, {2, 4}}));
  EXPECT_TRUE(body_search_matches("abc", "").empty());
}

TEST(BodySearch, StepsWrapAndReportThePosition) {
  auto s = step_body_search(3, std::nullopt, false, false);
  EXPECT_EQ(s.current, 0u);
  EXPECT_EQ(s.status, "Body match 1/3");
  // Stepping backwards with no current match starts from the last one, index 2 of 3.
  EXPECT_EQ(step_body_search(3, std::nullopt, true, false).current, 2u);
  EXPECT_EQ(step_body_search(2, 2, false, false).current, 0u); // (min(2, 1) + 1) mod 2
  EXPECT_EQ(step_body_search(0, 1, false, false).status, "No body matches");
  EXPECT_FALSE(step_body_search(0, std::nullopt, false, true).status);
}

TEST(BodySearch, ScrollCentresTheMatchLine) {
  std::string body = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk";
  // Offset 20 is the "k", after ten line breaks: 230 + 23.5 - 50 = 203.5, which the last case cuts
  // to its limit of 50.
  EXPECT_FLOAT_EQ(body_search_scroll(body, 20, 100, 1000), 10 * 23 + 23.5f - 50);
  EXPECT_FLOAT_EQ(body_search_scroll(body, 0, 100, 1000), 0);
  EXPECT_FLOAT_EQ(body_search_scroll(body, 20, 100, 50), 50);
}

} // namespace
