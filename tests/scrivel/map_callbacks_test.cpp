/*
 * Runs one-line scripts that call a map's methods with callbacks, or call functions a map holds,
 * and compares the text of each result with an expected text. One parameterized test body serves
 * all the tables: a row's script goes through `run`, which hands back either the debug text of the
 * value or a text starting with "error: ". Several rows return `[m, r]`, or end in `m`, so that
 * what the call did to the map is checked along with what it returned.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// Holds no state; it ties the rows to the test body, so its name must match the first argument of
// TEST_P and the second of each INSTANTIATE_TEST_SUITE_P.
class MapCallbacks : public ::testing::TestWithParam<Case> {};

TEST_P(MapCallbacks, GiveTheirResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // An expected error is compared by its start, which lets a row leave out the position that may
  // follow the message; a plain result must match to the last character.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want);
}

// A callback with one parameter gets the key and finds the value in `this`; one with two gets key
// and value. `this` writes through to the source map, so `this += 10` turns 1 and 2 into 11 and 12
// there. For `filter` the result must be `true` itself: returning 2 keeps no entry and raises no
// error. An empty map calls nothing, so its `throw 1` does not fire.
INSTANTIATE_TEST_SUITE_P(
    MapAndFilter, MapCallbacks,
    ::testing::Values(
        Case{"let m = #{a: 1, b: 2}; m.map(|k| `${k}${this}`)", "#{\"a\": \"a1\", \"b\": \"b2\"}"},
        Case{"let m = #{b: 1, a: 2}; m.map(|k, v| v * 10)", "#{\"b\": 10, \"a\": 20}"},
        Case{"fn twice(k, v) { v * 2 } #{a: 1}.map(Fn(\"twice\"))", "#{\"a\": 2}"},
        Case{"fn twice(k) { this * 2 } #{a: 1}.map(Fn(\"twice\"))", "#{\"a\": 2}"},
        Case{"let m = #{a: 1, b: 2}; m.map(|k| { this += 10; k }); m", "#{\"a\": 11, \"b\": 12}"},
        Case{"#{}.map(|k| throw 1)", "#{}"},
        Case{"let m = #{a: 1, b: 2}; try { m.map(|k, v| if v == 2 { throw 3 } else { v }) } "
             "catch { } m",
             "#{\"a\": 1, \"b\": 2}"},
        Case{"#{a: 1}.map(|k| throw 4)", "error: Runtime error: 4"},
        Case{"#{a: 1}.map(Fn(\"nosuch\"))", "error: Function not found: nosuch"},
        Case{"#{a: 1, b: 5, c: 3}.filter(|k, v| 2)", "#{}"},
        Case{"#{a: 1, b: 5, c: 3}.filter(|k, v| v > 2)", "#{\"b\": 5, \"c\": 3}"},
        Case{"#{a: 1, b: 5}.filter(|k| k == \"a\")", "#{\"a\": 1}"}));

// `drain` takes out the entries whose callback gives `true` and returns them; `retain` keeps those
// and returns the others. A throw halfway must leave the map whole: in the five-entry row `b` has
// already been chosen when `c` throws, yet all five entries are still there.
INSTANTIATE_TEST_SUITE_P(
    DrainAndRetain, MapCallbacks,
    ::testing::Values(
        Case{"let m = #{a: 1, b: 5, c: 3}; let r = m.drain(|k, v| 2); [m, r]",
             "[#{\"a\": 1, \"b\": 5, \"c\": 3}, #{}]"},
        Case{"let m = #{a: 1, b: 5, c: 3, d: 9}; let r = m.retain(|k, v| v > 2); [m, r]",
             "[#{\"b\": 5, \"c\": 3, \"d\": 9}, #{\"a\": 1}]"},
        Case{"let m = #{a: 1, b: 5, c: 3}; let r = m.drain(|k, v| v > 2); [m, r]",
             "[#{\"a\": 1}, #{\"b\": 5, \"c\": 3}]"},
        Case{"let m = #{a: 1, b: 2, c: 3, d: 4, e: 5}; "
             "try { m.drain(|k, v| if k == \"c\" { throw 1 } else { v % 2 == 0 }) } catch { } m",
             "#{\"a\": 1, \"b\": 2, \"c\": 3, \"d\": 4, \"e\": 5}"},
        Case{"let m = #{a: 1, b: 2, c: 3}; "
             "try { m.retain(|k, v| if k == \"c\" { throw 1 } else { v == 2 }) } catch { } m",
             "#{\"a\": 1, \"b\": 2, \"c\": 3}"},
        Case{"let m = #{a: 1, b: 2, c: 3}; m.drain(|k, v| if k == \"c\" { throw 1 } else { 0 })",
             "error: Runtime error: 1"},
        Case{"let m = #{a: 1, b: 2}; let r = m.drain(|k| { this += 10; k == \"a\" }); [m, r]",
             "[#{\"b\": 12}, #{\"a\": 11}]"},
        Case{"let m = #{}; [m.retain(|k| throw 1), m]", "[#{}, #{}]"}));

// Keys and values come in insertion order, and assigning to an existing key keeps its place, so
// `c` stays ahead of `a`. The values are copies: pushing to `v[0]` leaves the map's `[1]` as it
// was.
INSTANTIATE_TEST_SUITE_P(
    KeysAndValues, MapCallbacks,
    ::testing::Values(Case{"let m = #{a: 1, b: 2, c: 3}; [m.keys(), m.values()]",
                           "[[\"a\", \"b\", \"c\"], [1, 2, 3]]"},
                      Case{"let m = #{c: 1, a: [2]}; m.c = 5; [m.keys(), m.values()]",
                           "[[\"c\", \"a\"], [5, [2]]]"},
                      Case{"[#{}.keys(), #{}.values()]", "[[], []]"},
                      Case{"let m = #{a: [1]}; let v = m.values(); v[0].push(2); m",
                           "#{\"a\": [1]}"}));

// A function value a map holds, called as its method: the arguments are cut or padded with
// unit to the function's parameters; a last parameter named __rest_ gathers the rest (none, one
// or many) into an array; curried values come first and `this` is the map.
INSTANTIATE_TEST_SUITE_P(
    FunctionMembers, MapCallbacks,
    ::testing::Values(
        Case{"let m = #{f: |a, b| [a, b]}; [m.f(1), m.f(1, 2), m.f(1, 2, 3), m.f()]",
             "[[1, ()], [1, 2], [1, 2], [(), ()]]"},
        Case{"let m = #{f: |a, __rest_r| [a, __rest_r]}; [m.f(1, 2, 3), m.f(1, 2), m.f(1), m.f()]",
             "[[1, [2, 3]], [1, [2]], [1, []], [(), []]]"},
        Case{"let m = #{f: |__rest_all| __rest_all}; [m.f(), m.f(4), m.f(4, 5)]",
             "[[], [4], [4, 5]]"},
        Case{"let m = #{f: curry(|a, b, c| [a, b, c], 9)}; [m.f(1), m.f(1, 2, 3)]",
             "[[9, 1, ()], [9, 1, 2]]"},
        Case{"let m = #{f: curry(|a, __rest_r| [a, __rest_r], 9)}; [m.f(), m.f(1, 2)]",
             "[[9, []], [9, [1, 2]]]"},
        Case{"let m = #{n: 5, f: |x| this.n + x}; m.f(1, 2)", "6"},
        Case{"let m = #{f: || 7}; m.f(1, 2, 3)", "7"}));

} // namespace
} // namespace scrivel
