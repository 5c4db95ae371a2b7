/*
 * Checks which characters count as trimmable, by default or from a given set, and the ordering of
 * names by remembered position. The local trim helper applies the predicate one code point at a
 * time.
 */
#include "domain/text/trim_chars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace selvor {
namespace {

std::u32string trim(std::u32string s, std::optional<std::string_view> set) {
  while (!s.empty() && is_trim_char(set, s.front()))
    s.erase(s.begin());
  while (!s.empty() && is_trim_char(set, s.back()))
    s.pop_back();
  return s;
}

TEST(TrimChars, WhiteSpaceOrTheGivenSet) {
  EXPECT_EQ(trim(U"\u00a0abc\u3000", std::nullopt), U"abc");
  EXPECT_EQ(trim(U"\u001fabc", std::nullopt), U"\u001fabc");
  EXPECT_EQ(trim(U"xxaxx", "x"), U"a");
  EXPECT_EQ(trim(U"xxaxx", ""), U"xxaxx");
  // "é" takes two bytes in the UTF-8 set but is tested as one code point, so the set must be
  // decoded first.
  EXPECT_TRUE(is_trim_char("é-", U'é'));
  EXPECT_FALSE(is_trim_char("é-", U'e'));
  for (char32_t c : {U'\t', U'\r', U' ', U'\u0085', U'\u1680', U'\u200a', U'\u2029', U'\u205f'})
    EXPECT_TRUE(is_trim_char(std::nullopt, c)) << static_cast<int>(c);
  for (char32_t c : {U'\u001c', U'\u200b', U'a', U'\u2030'})
    EXPECT_FALSE(is_trim_char(std::nullopt, c)) << static_cast<int>(c);
}

TEST(TrimChars, RememberedPositionsSortAbsentNamesLast) {
  std::vector<std::string> names{"c", "a", "b"};
  std::map<std::string, std::uint64_t, std::less<>> positions{{"a", 0}, {"b", 1}};
  auto sorted = names;
  // "c" has no position and goes last. Once the map is cleared no name precedes another, and the
  // stable sort then keeps the original order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](auto &x, auto &y) { return position_order_before(positions, x, y); });
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c"}));
  positions.clear();
  sorted = names;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](auto &x, auto &y) { return position_order_before(positions, x, y); });
  EXPECT_EQ(sorted, names);
}

} // namespace
} // namespace selvor
