/*
 * Checks the map methods and operators that take no callback: reading, writing, merging, comparing
 * and JSON output. Each row's script is run and its debug text compared with the expected one by a
 * single test body, so a new case needs just a new row.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class MapPackage : public ::testing::TestWithParam<Case> {};

TEST_P(MapPackage, GivesItsResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // Errors are matched by their start, so a position after the message does not matter; a failed
  // value also prints its script, to show which row it was.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// A missing key gives unit from both `get` and `remove`, not an error. `set` leaves an existing
// key in its place and puts a new one last. `get` returns a copy, so the later `push` does not
// reach the map. A constant map still answers `len`, while `clear` is refused because it changes
// the map.
INSTANTIATE_TEST_SUITE_P(
    ReadingAndWriting, MapPackage,
    ::testing::Values(
        Case{"let m = #{a: 1, b: 2}; [m.len(), m.is_empty(), #{}.is_empty(), len(m)]",
             "[2, false, true, 2]"},
        Case{"let m = #{a: 1}; [m.contains(\"a\"), m.contains(\"b\"), m.get(\"a\"), m.get(\"b\")]",
             "[true, false, 1, ()]"},
        Case{"let m = #{a: 1, b: 2, c: 3}; let r = m.remove(\"b\"); [r, m, m.remove(\"x\")]",
             "[2, #{\"a\": 1, \"c\": 3}, ()]"},
        Case{"let m = #{a: 1, b: 2}; m.set(\"a\", 9); m.set(\"z\", 0); m",
             "#{\"a\": 9, \"b\": 2, \"z\": 0}"},
        Case{"let m = #{a: 1}; m.clear(); m", "#{}"},
        Case{"const M = #{a: 1}; M.clear()",
             "error: Non-pure method 'clear' cannot be called on constant"},
        Case{"const M = #{a: 1}; M.len()", "1"},
        Case{"let m = #{a: [1]}; let v = m.get(\"a\"); v.push(2); m", "#{\"a\": [1]}"}));

// With `+`, `mixin` and `+=` the right side wins on a shared key, though the key keeps its place
// on the left: `b` becomes 9 and stays second. `+` builds a new map and leaves `m` alone; the
// other two change it. `fill_with` adds missing keys and keeps existing values, so `a` stays 1
// while `c` arrives.
INSTANTIATE_TEST_SUITE_P(
    Merging, MapPackage,
    ::testing::Values(Case{"#{a: 1, b: 2} + #{b: 9, c: 3}", "#{\"a\": 1, \"b\": 9, \"c\": 3}"},
                      Case{"#{} + #{a: 1}", "#{\"a\": 1}"}, Case{"#{a: 1} + #{}", "#{\"a\": 1}"},
                      Case{"let m = #{a: 1}; let n = m + #{b: 2}; [m, n]",
                           "[#{\"a\": 1}, #{\"a\": 1, \"b\": 2}]"},
                      Case{"let m = #{a: 1, b: 2}; m.mixin(#{a: 5, c: 6}); m",
                           "#{\"a\": 5, \"b\": 2, \"c\": 6}"},
                      Case{"let m = #{a: 1}; m += #{b: 2}; m", "#{\"a\": 1, \"b\": 2}"},
                      Case{"let m = #{a: 1, b: 2}; m.fill_with(#{a: 5, c: 6}); m",
                           "#{\"a\": 1, \"b\": 2, \"c\": 6}"},
                      Case{"let m = #{}; m.fill_with(#{a: 5}); m", "#{\"a\": 5}"}));

// Order does not count and an integer equals a float of the same value, but a string is not equal
// to a number.
INSTANTIATE_TEST_SUITE_P(Comparing, MapPackage,
                         ::testing::Values(Case{"#{a: 1, b: 2} == #{b: 2, a: 1}", "true"},
                                           Case{"#{a: 1} == #{a: 1.0}", "true"},
                                           Case{"#{a: 1} == #{a: 2}", "false"},
                                           Case{"#{a: 1} != #{b: 1}", "true"},
                                           Case{"#{} == #{}", "true"},
                                           Case{"#{a: 1} == #{a: 1, b: 2}", "false"},
                                           Case{"#{a: \"1\"} == #{a: 1}", "false"}));

// `to_json` returns a string, so its debug text is quoted and escaped once more: the quote in
// `x"y` is `\"` in the JSON and `\\\"` in the debug text. Unit becomes null, and a blob becomes an
// array of its bytes.
INSTANTIATE_TEST_SUITE_P(
    Json, MapPackage,
    ::testing::Values(
        Case{"#{a: (), b: [1, 2], c: #{d: true}, e: blob(2, 7)}.to_json()",
             "\"{\\\"a\\\":null,\\\"b\\\":[1,2],\\\"c\\\":{\\\"d\\\":true},\\\"e\\\":[7,7]}\""},
        Case{"#{s: \"x\\\"y\"}.to_json()", "\"{\\\"s\\\":\\\"x\\\\\\\"y\\\"}\""},
        Case{"#{}.to_json()", "\"{}\""}));

} // namespace
} // namespace scrivel
