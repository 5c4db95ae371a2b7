/*
 * Runs small scripts in which an array function gets its callback as a name, either a plain string
 * or Fn("..."), and compares the printed result or error. The parameterized suites share one test
 * body and differ in the family of functions they cover: folds, zip, element tests, searching,
 * sorting and name checks. The last test looks at the trace of a failing callback, to see under
 * which function's name the error is reported.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// Adds nothing to the gtest base; it exists so that the suites below can share one test body.
class ArrayNamedCallbacks : public ::testing::TestWithParam<Case> {};

TEST_P(ArrayNamedCallbacks, GiveTheirResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // An expected error is compared as a prefix, because the real text goes on with a position and
  // perhaps call lines. Other results must match in full.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want);
}

// Without a start value a fold begins with (), so add fails on () + 1 unless it handles that case.
// A one-parameter callback gets the accumulator and finds the element in this: 10 + 1 + 2 + 3 =
// 16. reduce_rev passes the original positions, hence 2, 1, 0. On an empty array an unknown name
// is never looked up, yet a reserved word is refused even there.
INSTANTIATE_TEST_SUITE_P(
    Folds, ArrayNamedCallbacks,
    ::testing::Values(
        Case{"fn add(a, b) { a + b } [1, 2, 3].reduce(\"add\", 0)", "6"},
        Case{"fn add(a, b) { if a == () { b } else { a + b } } [1, 2, 3].reduce(\"add\")", "6"},
        Case{"fn add(a, b) { a + b } [1, 2, 3].reduce(\"add\")",
             "error: Function not found: + ((), i64)"},
        Case{"fn f(acc) { acc + this } [1, 2, 3].reduce(\"f\", 10)", "16"},
        Case{"fn f(a, x, i) { a.push(i); a } [5, 6, 7].reduce(\"f\", [])", "[0, 1, 2]"},
        Case{"fn f(a, x, i) { a.push(i); a } [5, 6, 7].reduce_rev(\"f\", [])", "[2, 1, 0]"},
        Case{"fn f(a, x) { a.push(x); a } [5, 6, 7].reduce_rev(\"f\", [])", "[7, 6, 5]"},
        Case{"[].reduce(\"nosuch\")", "()"}, Case{"[].reduce_rev(\"nosuch\", 4)", "4"},
        Case{"[].reduce(\"fn\")", "error: Syntax error: 'fn' is a reserved keyword"},
        Case{"fn f(a, b) { throw 5 } [1].reduce(\"f\", 0)", "error: Runtime error: 5"},
        Case{"let a = [1, 2]; fn f(acc, x) { acc + x } a.reduce(\"f\", 0); a", "[1, 2]"}));

// zip has no element as `this`: by name it is tried with the two elements, then with the
// index too, never with no argument.
INSTANTIATE_TEST_SUITE_P(
    Zip, ArrayNamedCallbacks,
    ::testing::Values(Case{"fn g(a, b) { a * b } [1, 2].zip([3, 4], Fn(\"g\"))", "[3, 8]"},
                      Case{"fn g(a, b, i) { i } [1, 2].zip([3, 4], Fn(\"g\"))", "[0, 1]"},
                      Case{"fn g() { 7 } [1, 2].zip([3, 4], Fn(\"g\"))",
                           "error: Function not found: g (i64, i64, i64)"},
                      Case{"[1, 2].zip([3, 4], || 7)", "error: Function not found: anon$"},
                      Case{"[].zip([], || 7)", "[]"}));

// A change to this lands in the array until the search stops: count turns 1, 1, 2 into 2, 2, 3,
// answers true at 3 and never reaches the 0. A result that is not a bool counts as false, so one
// filters out everything. drain and retain both return what they took out, and they change the
// array after the last call: f has already accepted 2 when it throws at 3, and all four elements
// remain. In odd the pair 1, 1 merges, but the throw at the second 2 keeps it.
INSTANTIATE_TEST_SUITE_P(
    ElementFunctions, ArrayNamedCallbacks,
    ::testing::Values(
        Case{"[].all(\"nosuch\")", "true"}, Case{"[].some(\"nosuch\")", "false"},
        Case{"fn pos(x) { x > 0 } [1, 2, -3].all(\"pos\")", "false"},
        Case{"fn pos(x) { x > 0 } [-1, 2, -3].some(\"pos\")", "true"},
        Case{"fn count() { this += 1; this > 2 } let a = [1, 1, 2, 0]; a.some(\"count\"); a",
             "[2, 2, 3, 0]"},
        Case{"fn dbl() { this * 2 } [1, 2].map(\"dbl\")", "[2, 4]"},
        Case{"fn at(x, i) { i * 10 + x } [1, 2].map(\"at\")", "[1, 12]"},
        Case{"fn one(x) { 1 } [1, 2].filter(\"one\")", "[]"},
        Case{"fn big() { this > 1 } [1, 2, 3].filter(\"big\")", "[2, 3]"},
        Case{"fn big(x) { x > 1 } let a = [1, 2, 3, 0]; let d = a.drain(\"big\"); [a, d]",
             "[[1, 0], [2, 3]]"},
        Case{"fn late(x, i) { i > 1 } let a = [1, 2, 3, 4]; let d = a.retain(\"late\"); [a, d]",
             "[[3, 4], [1, 2]]"},
        Case{"fn f(x) { if x == 3 { throw 9 } x > 1 } let a = [1, 2, 3, 4]; "
             "try { a.drain(\"f\") } catch { } a",
             "[1, 2, 3, 4]"},
        Case{"fn same(a, b) { a == b } let a = [1, 1, 2, 2, 2, 3, 1]; a.dedup(\"same\"); a",
             "[1, 2, 3, 1]"},
        // A comparer that throws counts as "not equal": nothing goes, nothing is raised.
        Case{"fn bad(a, b) { throw 1 } let a = [1, 1]; a.dedup(\"bad\"); a", "[1, 1]"},
        Case{"fn odd(a, b) { if b == 2 { throw 1 } a == b } let a = [1, 1, 2, 2]; "
             "a.dedup(\"odd\"); a",
             "[1, 2, 2]"},
        Case{"[1, 2].map(\"nosuch\")", "error: Function not found: nosuch (i64, i64)"},
        Case{"fn f(x) { throw 7 } [1].all(\"f\")", "error: Runtime error: 7"}));

// A string argument is first of all a value here, so fn, if and + are searched for and not refused
// as reserved. When it names a function of the script, that function becomes the test. A negative
// start counts from the end and stops at the front: -1 begins at the last 3, -10 at position 0. A
// start past the end finds nothing.
INSTANTIATE_TEST_SUITE_P(
    IndexOf, ArrayNamedCallbacks,
    ::testing::Values(Case{"[\"x\", \"y\"].index_of(\"y\")", "1"},
                      Case{"[].index_of(\"fn\")", "-1"},
                      Case{"[\"x\", \"+\"].index_of(\"+\")", "1"},
                      Case{"[\"x\", \"if\"].index_of(\"if\")", "1"},
                      Case{"[1, 2].index_of(\"y\")", "-1"},
                      Case{"fn three(x) { x == 3 } [1, 3, 5, 3].index_of(\"three\")", "1"},
                      Case{"fn three(x) { x == 3 } [1, 3, 5, 3].index_of(\"three\", -1)", "3"},
                      Case{"fn three(x) { x == 3 } [1, 3, 5].index_of(\"three\", 2)", "-1"},
                      Case{"fn three(x) { x == 3 } [3, 1].index_of(\"three\", -10)", "0"},
                      Case{"fn three(x) { x == 3 } [3, 1].index_of(\"three\", 9)", "-1"},
                      Case{"fn f(x) { throw 8 } [1].index_of(\"f\")", "error: Runtime error: 8"}));

INSTANTIATE_TEST_SUITE_P(
    Sort, ArrayNamedCallbacks,
    ::testing::Values(
        Case{"fn lt(a, b) { a < b } let a = [3, 1, 2, 5, 4]; a.sort(\"lt\"); a", "[1, 2, 3, 4, 5]"},
        Case{"fn cmp(a, b) { a - b } let a = [3, 1, 2]; a.sort(\"cmp\"); a", "[1, 2, 3]"},
        // A comparer that throws is dropped: the kinds decide, each kind keeping its order.
        Case{"fn bad(a, b) { throw 1 } let a = [3, \"a\", 1, \"b\", 2.0, 0]; a.sort(\"bad\"); a",
             "[3, 1, 0, \"a\", \"b\", 2.0]"},
        Case{"fn bad(a, b) { throw 1 } let a = [3, \"a\", 1]; try { a.sort(\"bad\") } catch {} a",
             "[3, 1, \"a\"]"},
        Case{"fn lt(a, b) { a < b } let a = []; for i in 0..30 { a.push((i * 7) % 30) } "
             "a.sort(\"lt\"); let b = []; for i in 0..30 { b.push(i) } `${a}` == `${b}`",
             "true"},
        Case{"fn byten(a, b) { a / 10 < b / 10 } let a = []; for i in 0..30 { a.push(29 - i) } "
             "a.sort(\"byten\"); a",
             "[9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 29, 28, 27, "
             "26, 25, 24, 23, 22, 21, 20]"},
        Case{"fn bad(a, b) { throw 1 } let a = []; for i in 0..25 { a.push(if i % 2 == 0 { i } "
             "else { `${i}` }) } a.sort(\"bad\"); let b = []; for i in 0..13 { b.push(i * 2) } "
             "for i in 0..12 { b.push(`${i * 2 + 1}`) } `${a}` == `${b}`",
             "true"},
        Case{"fn odd(a, b) { if type_of(a) == type_of(b) { 0 } else { 0.5 } } let a = []; "
             "for i in 0..25 { a.push(if i % 2 == 0 { i } else { `${i}` }) } a.sort(\"odd\"); "
             "let b = []; for i in 0..13 { b.push(i * 2) } "
             "for i in 0..12 { b.push(`${i * 2 + 1}`) } `${a}` == `${b}`",
             "true"},
        Case{"fn f(a, b) { true } let a = [1]; a.sort(\"fn\")",
             "error: Syntax error: 'fn' is a reserved keyword"}));

// These names fail before any useful call, and the message tells the kinds apart: text that cannot
// be an identifier is reported as not found, while words and symbols of the language are reported
// as reserved. An underscore in front is fine once a letter follows, so _x1 works and _1 does not.
INSTANTIATE_TEST_SUITE_P(
    Names, ArrayNamedCallbacks,
    ::testing::Values(
        Case{"[1].all(\"_1\")", "error: Function not found: _1"},
        Case{"[1].all(\"1a\")", "error: Function not found: 1a"},
        Case{"[1].all(\"a-b\")", "error: Function not found: a-b"},
        Case{"[1].all(\"\")", "error: Function not found: "},
        Case{"[1].all(\"if\")", "error: Syntax error: 'if' is a reserved keyword"},
        Case{"[1].all(\"print\")", "error: Syntax error: 'print' is a reserved keyword"},
        Case{"[1].all(\"this\")", "error: Syntax error: 'this' is a reserved keyword"},
        Case{"[1].all(\"+=\")", "error: Syntax error: '+=' is a reserved symbol"},
        // The method form comes first and finds the built-in exit(value).
        Case{"fn exit(x) { true } [1].all(\"exit\")", "1"},
        Case{"fn _x1(x) { true } [1].all(\"_x1\")", "true"}));

// A callback reached by trying its argument forms fails in the name of the function that
// called it ("find" searches as "index_of"); one whose definition takes exactly the arguments
// it is given fails as itself.
TEST(CallbackErrors, NameTheCallingFunctionOnlyWhenItsFormWasTried) {
  // In each row one of the two pointers is null. caller is read only when wrapped_in is null, so a
  // row that sets both would leave caller untested.
  struct Row {
    const char *script;
    const char *wrapped_in; // nullptr: the callback's own error
    const char *caller;     // the function that must not wrap it
  };
  const Row rows[] = {
      {"fn bad(x) { throw 1 } [1].filter(Fn(\"bad\"))", "filter", nullptr},
      {"fn bad(x) { throw 1 } [1].find(Fn(\"bad\"))", "index_of", nullptr},
      {"fn bad(x) { throw 1 } [1].map(\"bad\")", "map", nullptr},
      {"fn bad(x) { throw 1 } [1].find_map(Fn(\"bad\"))", "find_map", nullptr},
      {"fn bad() { throw 1 } [1].for_each(Fn(\"bad\"))", "for_each", nullptr},
      {"fn bad(a, b) { throw 1 } [1].reduce(Fn(\"bad\"), 0)", "reduce", nullptr},
      {"fn bad(a, b) { throw 1 } [1].zip([2], Fn(\"bad\"))", "zip", nullptr},
      {"fn bad(k) { throw 1 } #{a: 1}.filter(Fn(\"bad\"))", "filter", nullptr},
      {"[1].filter(|x| { throw 1 })", nullptr, "filter"},
      {"[1].reduce(|a, b| { throw 1 }, 0)", nullptr, "reduce"},
      {"#{a: 1}.retain(|k, v| { throw 1 })", nullptr, "retain"},
  };
  for (const Row &r : rows) {
    const std::string got = run(r.script);
    // ASSERT leaves the test at the first row that fails, so later rows are not run. It also
    // ensures that the callback's own throw comes first in the text.
    ASSERT_TRUE(got.starts_with("error: Runtime error: 1")) << got;
    // The outermost call is on the last line. With no line break rfind gives npos, and npos + 1
    // wraps to 0, so a one-line error is taken whole.
    const std::string last_line = got.substr(got.rfind('\n') + 1);
    if (r.wrapped_in)
      EXPECT_TRUE(last_line.starts_with(std::string("in call to function '") + r.wrapped_in + "'"))
          << got;
    else
      EXPECT_EQ(got.find(std::string("function '") + r.caller + "'"), std::string::npos) << got;
  }
}

} // namespace
} // namespace scrivel
