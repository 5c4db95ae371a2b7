/*
 * Covers the built-in array functions by running small scripts and comparing the printed result.
 * Most cases return an array that holds both the function's result and the array afterwards, so
 * one line of expected text shows what was returned and what was changed. The suites go through
 * positions, editing, callbacks, sorting and equality. The tests at the end need more than a
 * printed value: they inspect the trace of a failing closure, or set limits on an Engine and read
 * the variable back from its Scope.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// Carries no state of its own; it ties the suites below to one shared test body.
class ArrayPackage : public ::testing::TestWithParam<Case> {};

TEST_P(ArrayPackage, GivesItsResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // Errors are matched by their beginning, which leaves the position and call lines open; a plain
  // result must be equal to the last character.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// Negative positions count from the end, but the functions differ beyond the front: get, set and
// insert clamp -10 to the first element, while remove(-4) on three elements returns () and changes
// nothing. Past the end get gives (), set does nothing and insert appends. A range does not count
// backwards: extract(-2..2) starts at 0 and gives [1, 2], whereas extract(-2, 10) gives the last
// two. split returns the tail and leaves the head. In the last case drain(1..=1) takes 2, then
// retain(0..2) keeps 1, 3 and returns 4, 5.
INSTANTIATE_TEST_SUITE_P(
    Positions, ArrayPackage,
    ::testing::Values(
        Case{"let a = [1, 2, 3]; [a.get(-1), a.get(-3), a.get(-10), a.get(3), [].get(0)]",
             "[3, 1, 1, (), ()]"},
        Case{"let a = [1, 2, 3]; a.set(-10, 9); a.set(3, 0); a", "[9, 2, 3]"},
        Case{"let a = [1, 2, 3]; a.insert(-10, 0); a.insert(10, 4); a", "[0, 1, 2, 3, 4]"},
        Case{"let a = []; a.insert(5, 1); a", "[1]"},
        Case{"let a = [1, 2, 3]; [a.remove(-4), a]", "[(), [1, 2, 3]]"},
        Case{"let a = [1, 2, 3]; [a.remove(-3), a, a.remove(2)]", "[1, [2, 3], ()]"},
        Case{"let a = [1, 2, 3, 4]; [a.extract(1), a.extract(-2, 10), a.extract(1, 0), "
             "a.extract(-2..2), a.extract(2..1), a.extract(2..=1), a]",
             "[[2, 3, 4], [3, 4], [], [1, 2], [], [3], [1, 2, 3, 4]]"},
        Case{"let a = [1, 2, 3]; a.splice(1, 0, [9]); a", "[1, 9, 2, 3]"},
        Case{"let a = [1, 2, 3]; a.splice(1, 5, [9]); a", "[1, 9]"},
        Case{"let a = [1, 2, 3]; a.splice(5, 1, [9]); a", "[1, 2, 3, 9]"},
        Case{"let a = []; a.splice(0..1, [7, 8]); a", "[7, 8]"},
        Case{"let a = [1, 2, 3]; a.splice(0..=1, []); a", "[3]"},
        Case{"let a = [1, 2, 3]; [a.split(0), a]", "[[1, 2, 3], []]"},
        Case{"let a = [1, 2, 3]; [a.split(-1), a]", "[[3], [1, 2]]"},
        Case{"let a = [1, 2, 3]; [a.split(3), a]", "[[], [1, 2, 3]]"},
        Case{"let a = [1, 2, 3, 4, 5]; [a.drain(1, 2), a]", "[[2, 3], [1, 4, 5]]"},
        Case{"let a = [1, 2, 3, 4, 5]; [a.retain(1, 2), a]", "[[1, 4, 5], [2, 3]]"},
        Case{"let a = [1, 2, 3, 4, 5]; [a.retain(1, 0), a]", "[[], [1, 2, 3, 4, 5]]"},
        // Unlike a blob's, an array's retain from past the end removes nothing.
        Case{"let a = [1, 2, 3, 4, 5]; [a.retain(7, 2), a.retain(7..9), a]",
             "[[], [], [1, 2, 3, 4, 5]]"},
        Case{"let a = [1, 2, 3, 4, 5]; [a.drain(1..=1), a.retain(0..2), a]",
             "[[2], [4, 5], [1, 3]]"}));

// truncate keeps the front and chop the back, so chop(2) leaves [2, 3]; a count above the length
// changes nothing. pad gives a target length, not a number to add, and a smaller or negative
// target is ignored. The + operator builds a new array and leaves both operands alone. A constant
// refuses extract although that call would not alter the array, while len and + are allowed.
INSTANTIATE_TEST_SUITE_P(
    Editing, ArrayPackage,
    ::testing::Values(Case{"let a = [1, 2, 3]; a.truncate(0); let b = [1, 2, 3]; b.chop(0); [a, b]",
                           "[[], []]"},
                      Case{"let a = [1, 2, 3]; a.chop(2); a", "[2, 3]"},
                      Case{"let a = [1, 2, 3]; a.truncate(5); a.chop(5); a", "[1, 2, 3]"},
                      Case{"let a = [1, 2]; a.pad(5, 0); a", "[1, 2, 0, 0, 0]"},
                      Case{"let a = [1, 2]; a.pad(1, 0); a.pad(-1, 0); a", "[1, 2]"},
                      Case{"let a = [1]; let b = [2]; [a + b, a, b]", "[[1, 2], [1], [2]]"},
                      Case{"let a = []; a.append([1, 2]); a", "[1, 2]"},
                      Case{"let a = [1]; a.append([2, 3]); a", "[1, 2, 3]"},
                      Case{"let a = [1, 2, 3]; [a.pop(), a.shift(), a, [].pop(), [].shift()]",
                           "[3, 1, [2], (), ()]"},
                      Case{"let a = [1, 2, 3]; a.reverse(); a", "[3, 2, 1]"},
                      Case{"let a = [1, 2]; a.clear(); [a, a.len, a.is_empty, [1].is_empty()]",
                           "[[], 0, true, false]"},
                      Case{"const A = [1, 2]; A.push(3)",
                           "error: Non-pure method 'push' cannot be called on constant"},
                      Case{"const A = [1, 2]; A.extract(0)",
                           "error: Non-pure method 'extract' cannot be called on constant"},
                      Case{"const A = [1, 2]; [A.len(), A + [3]]", "[2, [1, 2, 3]]"}));

// The number of parameters picks the call form: map passes element and index, and a closure
// without parameters finds the element in this. for_each differs, since its one parameter is the
// index: 1 + 0, 2 + 1, 3 + 2 give [1, 3, 5]. Results other than a bool count as false, even 1.
// index_of with start 5 never calls its throwing closure. zip ends with the shorter array. When
// drain throws at index 2, the two elements already accepted stay in place.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, ArrayPackage,
    ::testing::Values(
        Case{"let a = [1, 2, 3]; [a.map(|x| x * 2), a.map(|x, i| x + i), a.map(|| this * 2)]",
             "[[2, 4, 6], [1, 3, 5], [2, 4, 6]]"},
        Case{"let a = [1, 2, 3]; let m = a.map(|| { this += 1; this }); [a, m]",
             "[[2, 3, 4], [2, 3, 4]]"},
        Case{"[[1, 2].filter(|x| x), [1].all(|x| 1), [].some(|x| true), [].all(|x| false)]",
             "[[], false, false, true]"},
        Case{"let a = [1, 2, 3]; [a.find_map(|x| if x > 1 { x * 10 }), a.index_of(|x| x == 2), "
             "a.index_of(|x| x == 2, -1), a.index_of(|x| throw 1, 5), a.find(|x| x > 1)]",
             "[20, 1, -1, -1, 2]"},
        Case{"let a = [1, 2, 3, 4]; let seen = []; "
             "let d = a.drain(|x, i| { seen.push(i); x % 2 == 0 }); [d, a]",
             "[[2, 4], [1, 3]]"},
        Case{"let a = [1, 2, 3, 4]; [a.retain(|x| x % 2 == 0), a]", "[[1, 3], [2, 4]]"},
        Case{"let a = [1, 2, 3, 4]; try { a.drain(|x, i| if i == 2 { throw 1 } else { true }) } "
             "catch {} a",
             "[1, 2, 3, 4]"},
        Case{"let a = [1, 2, 3]; a.for_each(|| this *= 2); a", "[2, 4, 6]"},
        Case{"let a = [1, 2, 3]; a.for_each(|i| this += i); a", "[1, 3, 5]"},
        Case{"[[1, 2, 3].reduce(|s, x| s + x, 0), [].reduce(|s, x| s + x, 7), "
             "[].reduce(|s, x| s + x)]",
             "[6, 7, ()]"},
        Case{"[1, 2, 3].reduce(|s, x| if s == () { x } else { s + x })", "6"},
        Case{"[5, 6, 7].reduce_rev(|acc, x, i| { acc.push(i); acc }, [])", "[2, 1, 0]"},
        Case{"[1, 2, 3].zip([10, 20], |a, b| a + b)", "[11, 22]"},
        Case{"[1, 2].zip([10, 20], |a, b, i| a + b + i)", "[11, 23]"},
        Case{"[1].map(Fn(\"no_such_function\"))",
             "error: Function not found: no_such_function (i64, i64)"},
        Case{"[1].map(|x| throw 3)", "error: Runtime error: 3"},
        Case{"[1].map(|a, b, c| a)", "error: Function not found"}));

// Without a comparer the elements must share one type, and even 1 and 1.0 are refused; arrays and
// maps have no order, though a single array passes because nothing is compared. A comparer that
// returns true puts x first, so x > y sorts downwards. The 200 pairs have seven keys and carry
// their push number, which shows whether ties kept their order. order returns a sorted copy and
// leaves the array alone, yet a constant refuses it. The steps i * 37 % 100 give 0 to 99 once
// each, so both sorts must agree.
INSTANTIATE_TEST_SUITE_P(
    Sorting, ArrayPackage,
    ::testing::Values(
        Case{"let a = [3, 1, 2]; a.sort(); let b = [3, 1, 2]; b.sort_desc(); [a, b]",
             "[[1, 2, 3], [3, 2, 1]]"},
        Case{"let a = [1, 'a']; a.sort()",
             "error: Function not found: elements of different types cannot be sorted"},
        Case{"let a = [1, 1.0]; a.sort()",
             "error: Function not found: elements of different types cannot be sorted"},
        Case{"let a = [[1], [2]]; a.sort()",
             "error: Function not found: elements of array cannot be sorted"},
        Case{"let a = [#{}, #{}]; a.sort()",
             "error: Function not found: elements of map cannot be sorted"},
        Case{"let a = [(), ()]; a.sort(); let b = [[1]]; b.sort(); [a, b]", "[[(), ()], [[1]]]"},
        Case{"let a = [\"b\", \"B\", \"ab\", \"a\"]; a.sort(); a", "[\"B\", \"a\", \"ab\", \"b\"]"},
        Case{"let a = [true, false, true]; a.sort(); let b = a; b.sort_desc(); [a, b]",
             "[[false, true, true], [true, true, false]]"},
        Case{"let a = ['c', 'a']; a.sort(); let f = [2.5, -1.0]; f.sort(); [a, f]",
             "[['a', 'c'], [-1.0, 2.5]]"},
        Case{"let a = [\"bb\", \"a\", \"cc\", \"d\"]; a.sort(|x, y| x.len - y.len); a",
             "[\"a\", \"d\", \"bb\", \"cc\"]"},
        Case{"let a = [1, 3, 2]; a.sort(|x, y| x > y); a", "[3, 2, 1]"},
        Case{"let a = [1, 3, 2]; a.sort_by(|x, y| 0.5); a", "[1, 3, 2]"},
        // A throwing comparer is dropped: the kinds decide, so one kind keeps its order and
        // mixed kinds fall into groups.
        Case{"let a = [1, 3, 2]; a.sort(|x, y| throw 1); a", "[1, 3, 2]"},
        // Past one insertion run and through the merges, equal keys keep their order.
        Case{"let a = []; for i in 0..200 { a.push([(i * 37) % 7, i]) } "
             "a.sort(|x, y| x[0] < y[0]); let ok = true; "
             "for k in 1..200 { let p = a[k - 1]; let q = a[k]; "
             "if p[0] > q[0] || (p[0] == q[0] && p[1] > q[1]) { ok = false } } [ok, a.len()]",
             "[true, 200]"},
        Case{"let a = [1, \"b\", 2, \"a\"]; "
             "a.sort(|x, y| if type_of(x) == type_of(y) { x < y } else { throw 1 }); a",
             "[1, 2, \"a\", \"b\"]"},
        Case{"let a = [2, 1]; [a.order(), a, a.order_desc(), a.order(|x, y| y - x), a]",
             "[[1, 2], [2, 1], [2, 1], [2, 1], [2, 1]]"},
        Case{"const A = [2, 1]; A.order()",
             "error: Non-pure method 'order' cannot be called on constant"},
        Case{"let a = []; for i in 0..100 { a.push((i * 37) % 100) } let b = a.order(); "
             "a.sort(|x, y| x - y); a == b",
             "true"}));

// dedup compares with the last element kept, not with the direct neighbour: in [1, 2, 3, 10, 11]
// the 2 goes as 2 - 1 < 2, but 3 stays since 3 - 1 is 2, and 11 goes against 10. A result that is
// not a bool, such as 5, keeps the element. Values of different types are unequal and raise no
// error. The string "b" is searched for as a value until the script defines a function b with one
// parameter; then it is the test, and "a" at position 0 matches.
INSTANTIATE_TEST_SUITE_P(
    Equality, ArrayPackage,
    ::testing::Values(Case{"[[1, 2] == [1, 2], [1, 2] == [1, 2, 3], [] == [], [] != []]",
                           "[true, false, true, false]"},
                      Case{"[1, 'a'] == [1, 2]", "false"},
                      Case{"[[1, 2], [3]] == [[1, 2], [3]]", "true"},
                      Case{"#{a: [1, #{x: 'c'}]} == #{a: [1, #{x: 'c'}]}", "true"},
                      Case{"[[1, 2, 3].contains(2), 2 in [1, 2, 3], [1, 2].contains('x')]",
                           "[true, true, false]"},
                      Case{
                          "let a = [1, 2, 1]; [a.index_of(1), a.index_of(1, 1), a.index_of(1, -1), "
                          "a.index_of(5), a.index_of(1, 3), [].index_of(1)]",
                          "[0, 2, 2, -1, -1, -1]"},
                      Case{"let a = [1, 1, 2, 2, 1]; a.dedup(); a", "[1, 2, 1]"},
                      Case{"let a = [1, 2, 3, 10, 11]; a.dedup(|p, c| c - p < 2); a", "[1, 3, 10]"},
                      Case{"let a = [1, 2]; a.dedup(|p, c| 5); let b = [1, 'x']; b.dedup(); [a, b]",
                           "[[1, 2], [1, 'x']]"},
                      // A failing call counts as "not equal" and never reaches the script.
                      Case{"let a = [1, 1, 2, 2]; let r = 0; try { a.dedup(|p, c| if p == 2 { "
                           "throw \"cb\" } else { p == c }); } catch (e) { r = e; } [r, a]",
                           "[0, [1, 2, 2]]"},
                      Case{"[\"a\", \"b\"].index_of(\"b\")", "1"},
                      Case{"[\"a\", \"b c\"].index_of(\"b c\")", "1"},
                      Case{"fn b(x) { x == \"a\" } [\"a\", \"b\"].index_of(\"b\")", "0"}));

// A closure whose parameters fit no call form ends as by name, under the array function's
// name, in for_each as in map.
TEST(ArrayPackageCallbacks, AClosureThatFitsNoFormFailsUnderTheFunctionsName) {
  // for_each offers at most the index, so two parameters are already too many, while map also
  // offers the element and fails from three on.
  for (const char *script :
       {"[1, 2].for_each(|p, q| 1)", "[1, 2].for_each(|p, q, r| 1)", "[1, 2].map(|p, q, r| 1)"}) {
    const std::string got = run(script);
    EXPECT_TRUE(got.starts_with("error: Function not found: anon$")) << got;
    // The name in the trace is left open here because the loop mixes for_each and map; the check
    // after the loop pins it for for_each.
    EXPECT_NE(got.find("in call to function '"), std::string::npos) << script << "\n" << got;
  }
  EXPECT_NE(run("[1, 2].for_each(|p, q| 1)").find("in call to function 'for_each'"),
            std::string::npos);
  // The forms that fit still run directly, their own failures unwrapped.
  EXPECT_EQ(run("let a = [1, 2]; a.for_each(|i| this += i * 10); a"), "[1, 12]");
  // npos means that the thrown 5 comes out with no mention of for_each anywhere in the text.
  EXPECT_EQ(run("[1].for_each(|| throw 5)").find("for_each"), std::string::npos);
}

// Growth is measured before the copies are made.
TEST(ArrayPackageLimits, PadStopsAtTheArrayLimit) {
  Engine engine;
  // The limit is inclusive: padding to 11 fails here, and padding to 10 on the same engine
  // succeeds further down.
  engine.limits.array_size_limit = 10;
  Scope scope;
  auto r = engine.eval("let a = []; a.pad(11, 0)", &scope);
  // Stops the test if the script succeeded, since the next line reads the error.
  ASSERT_FALSE(r);
  EXPECT_EQ(fmt_eval_error(*r.error()), "Size of array/BLOB too large (line 1, position 15)");
  // The scope outlives the failed run, so the variable can be read back. It is still empty, which
  // shows that no part of the padding was done.
  EXPECT_EQ(debug_text(*scope.get("a")), "[]");
  EXPECT_EQ(script_test::run("let a = []; a.pad(10, 0); a.len", engine), "10");
  Engine strings;
  // The string limit applies to the strings in the array taken together: four copies of "abc" make
  // 12, above 10, although each one is far below it.
  strings.limits.string_size_limit = 10;
  EXPECT_EQ(script_test::run("let a = []; a.pad(4, \"abc\"); a.len", strings),
            "error: Length of string too large (line 1, position 15)");
  Engine ceiling;
  // The target is the largest i64 and the filler is itself an array of two, so the combined size
  // does not fit in an i64. The call must still end as too large, without trying to build the
  // copies.
  EXPECT_TRUE(script_test::run("let a = []; a.pad(9223372036854775807, [1, 2])", ceiling)
                  .starts_with("error: Size of array/BLOB too large"));
  // A push past the limit is refused before it grows the array: the run ends with the
  // array as it was.
  Scope pushed;
  // The pad fills the array exactly to its limit, so the error at position 29, the word push,
  // belongs to the one extra element.
  auto p = engine.eval("let a = []; a.pad(10, 0); a.push(1)", &pushed);
  ASSERT_FALSE(p);
  EXPECT_EQ(fmt_eval_error(*p.error()), "Size of array/BLOB too large (line 1, position 29)");
  // Ten zeros and no 1: the refused element was not added first and reported afterwards.
  EXPECT_EQ(debug_text(*pushed.get("a")), "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
}

} // namespace
} // namespace scrivel
