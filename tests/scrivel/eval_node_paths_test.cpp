// Nodes with their own evaluators (number operators, local assignments, resolved script calls,
// conditions) must give what the general evaluator gives, errors and operation counts included.
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class NodePaths : public ::testing::TestWithParam<Case> {};

TEST_P(NodePaths, GiveWhatTheGeneralPathGives) {
  Engine engine;
  EXPECT_EQ(run(GetParam().script, engine), GetParam().expected) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    NumberOperators, NodePaths,
    ::testing::Values(
        Case{"let x = 9223372036854775807; x + 1",
             "error: Addition overflow: 9223372036854775807 + 1 (line 1, position 32)"},
        Case{"let x = 7; let y = 0; x / y", "error: Division by zero: 7 / 0 (line 1, position 25)"},
        Case{"let x = 7; let y = 2; [x / y, x % y, x * y, x - y, x <= y, x != y]",
             "[3, 1, 14, 5, false, true]"},
        Case{"let x = 1; x < 2.5", "true"},
        // Floats compare with the built-in tolerance.
        Case{"let x = 0.1; x + 0.2 == 0.3", "true"}));

INSTANTIATE_TEST_SUITE_P(
    LocalAssignments, NodePaths,
    ::testing::Values(
        Case{"let x = 9223372036854775807; x += 1; x",
             "error: Addition overflow: 9223372036854775807 + 1 (line 1, position 32)"},
        Case{"let x = -9223372036854775807; x -= 5; x",
             "error: Subtraction overflow: -9223372036854775807 - 5 (line 1, position 33)"},
        Case{"let x = 5; x -= 2.5; x", "2.5"}, Case{"let x = 1.5; x += 2; x", "3.5"},
        Case{"let x = 1.5; x /= 0; x", "inf"}, Case{"let x = \"a\"; x += 1; x", "\"a1\""},
        Case{"let x = \"a\"; x -= 1; x",
             "error: Function not found: - (&str | ImmutableString | String, i64) (line 1, "
             "position 16)"},
        Case{"let x = 0; x = 2.5; x", "2.5"}, Case{"let x = [1]; x = 3; x", "3"},
        Case{"let x = 2; x = x; x += x; x", "4"},
        // A variable a closure captured is written through its cell.
        Case{"let x = 1; let f = || x; x += 1; [x, f.call()]", "[2, 2]"},
        Case{"let i = 0; let f = 0.0; for k in 0..10 { i += 1; f += 1.5 } [i, f]", "[10, 15.0]"},
        Case{"let x = 1; for i in 0..3 { let y = i; x *= y + 2 } x", "24"}));

INSTANTIATE_TEST_SUITE_P(
    RangeLoops, NodePaths,
    ::testing::Values(
        Case{"let n = 0; for i in 5..5 { n += 1 } n", "0"},
        Case{"let n = 0; for i in 3..=3 { n += i } n", "3"},
        Case{"let n = 0; for i in 5..2 { n += 1 } n", "0"},
        Case{"let n = 0; for i in 5..=4 { n += 1 } n", "0"},
        Case{"let n = []; for i in -2..2 { n.push(i) } n", "[-2, -1, 0, 1]"},
        Case{"let n = []; for i in 9223372036854775806..=9223372036854775807 { n.push(i) } n",
             "[9223372036854775806, 9223372036854775807]"},
        Case{"let n = []; for i in -9223372036854775808..-9223372036854775806 { n.push(i) } n",
             "[-9223372036854775808, -9223372036854775807]"}));

// Loops whose body is only number steps keep their numbers in registers while no step reads
// or writes another's target; every other shape, and the pass that overflows, runs step by step.
INSTANTIATE_TEST_SUITE_P(
    NumberStepLoops, NodePaths,
    ::testing::Values(
        // The pass that overflows keeps the steps before it; the passes before it all count.
        Case{"let x = 9223372036854775800; let f = 0.0; let n = 0; "
             "try { for i in 0..20 { f += 0.5; x += 1; n += 1 } } catch {} [x, f, n]",
             "[9223372036854775807, 4.0, 7]"},
        Case{"let x = 9223372036854775800; let f = 0.0; for i in 0..20 { f += 0.5; x += 1 } x",
             "error: Addition overflow: 9223372036854775807 + 1 (line 1, position 72)"},
        Case{"let n = 0; for i in 9223372036854775806..=9223372036854775807 { n += i } n",
             "error: Addition overflow: 9223372036854775806 + 9223372036854775807 (line 1, "
             "position 67)"},
        Case{"let n = 0; let f = 0.0; "
             "for i in 9223372036854775805..=9223372036854775807 { n += 1; f -= 0.25 } [n, f]",
             "[3, -0.75]"},
        Case{"let a = 0; let b = 100; let f = 10.0; for i in 0..=5 { a += i; b -= 3; f -= 0.5 } "
             "[a, b, f]",
             "[15, 82, 7.0]"},
        Case{"let a = 0; let b = 0; let c = 0; let d = 0.0; let e = 0.0; "
             "for i in 0..10 { a += 1; b -= 2; c += i; d += 0.5; e -= 1.5 } [a, b, c, d, e]",
             "[10, -20, 45, 5.0, -15.0]"},
        Case{"let d = 3; let t = 0; for i in 0..4 { t -= d } t", "-12"},
        Case{"let n = 0; for i in -3..3 { n -= i } n", "3"},
        // A step reads another's target, two write one, one writes the loop variable.
        Case{"let a = 1; let b = 0; for i in 0..4 { a += 1; b += a } [a, b]", "[5, 14]"},
        Case{"let a = 0; for i in 0..3 { a += 1; a += 2 } a", "9"},
        Case{"let a = 1; let f = 0.0; for i in 0..3 { a += a; f += 1.0 } [a, f]", "[8, 3.0]"},
        Case{"let s = 0; for i in 0..3 { i += 10; s += i } s", "33"},
        // An integer given a float, and a variable a closure shares.
        Case{"let x = 0; for i in 0..3 { x += 1.5 } x", "4.5"},
        Case{"let x = 0; let g = || x; for i in 0..4 { x += 2 } [x, g.call()]", "[8, 8]"}));

INSTANTIATE_TEST_SUITE_P(
    ScriptCalls, NodePaths,
    ::testing::Values(
        // The first argument, a plain variable, is read after the others, as by the general path.
        Case{"fn f(a, b) { a * 10 + b } let x = 1; f(x, { x = 5; 2 })", "52"},
        // The second call runs through the resolved site: its error is wrapped the same way.
        Case{"fn f(x) { if x > 0 { throw \"boom\" } x } f(0); f(1)",
             "error: Runtime error: boom (line 1, position 22)\nin call to function 'f' (line 1, "
             "position 47)"},
        Case{"fn f(a) { a + 1 } let x = 1; let g = || x; [f(x), f(x)]", "[2, 2]"},
        Case{"fn f(a) { a.push(1); a.len() } let x = [9]; [f(x), f(x), x]", "[2, 2, [9]]"},
        Case{"fn f(a, b) { a + b } [f(1, 2), f(1, 2), f(1)]",
             "error: Function not found: f (i64) (line 1, position 41)"},
        Case{"fn f(a, b) { a + b } f(1, 2); f(\"a\", \"b\")", "\"ab\""},
        Case{"fn f() { 1 } let a = f(); fn g(x) { x } [a, g(a), g(g(a))]", "[1, 1, 1]"},
        // A first argument a closure shares goes as its cell; later ones as copies.
        Case{"let x = 1; let g = || x; fn f(a) { a += 1; a } let r = f(x); [r, x, g.call()]",
             "[2, 2, 2]"},
        Case{"let x = 1; let g = || x; fn f(b, a) { a += 1; a + b } let r = f(1, x); "
             "[r, x, g.call()]",
             "[3, 1, 1]"},
        Case{"fn f(a, b) { a - b } let x = 10; [f(x - 1, -x), f(x * 2, x), f(3, 4)]",
             "[19, 10, -1]"},
        Case{"fn f(n) { if n == 0 { 0 } else { n + f(n - 1) } } f(100)",
             "error: Stack overflow (line 1, position 51)"}));

INSTANTIATE_TEST_SUITE_P(
    Conditions, NodePaths,
    ::testing::Values(
        Case{"let x = 3; if x { 2 }",
             "error: Data type incorrect: i64 (expecting bool) (line 1, position 15)"},
        Case{"let x = { 1; 2 }; x", "2"},
        Case{"let s = 0; for i in 0..10 { if i % 2 == 0 { continue } s += i } s", "25"},
        Case{"let s = 0; for i in 0..=10 { s += i; if s > 20 { break } } s", "21"},
        // The loop variable is set afresh each pass, through its cell once a closure has it.
        Case{"let out = []; for k in 0..3 { out.push(k); k = 10; out.push(k) } out",
             "[0, 10, 1, 10, 2, 10]"},
        Case{"let fs = []; for k in 0..3 { fs.push(|| k) } let out = []; "
             "for f in fs { out.push(f.call()) } out",
             "[2, 2, 2]"}));

// Operations counted in bulk must stop a run at the same operation and node as counting one
// by one does (a progress callback makes every node count one by one).
TEST(NodePathsOperations, LimitStopsWhereCountingOneByOneStops) {
  for (const char *script :
       {"let i = 0; let f = 0.0; for k in 0..20 { i += 1; f += 1.5; let b = i < k; } i",
        "fn fib(n) { if n < 2 { n } else { fib(n - 1) + fib(n - 2) } } fib(8)",
        "let x = 1; let y = 2; while x < 50 { x = x + y; y = x - 1; }"}) {
    Engine counting;
    std::uint64_t total = 0;
    counting.on_progress = [&](std::uint64_t ops) -> std::optional<Dynamic> {
      total = ops;
      return std::nullopt;
    };
    ASSERT_TRUE(counting.eval(script).has_value()) << script;
    for (std::uint64_t limit : {total / 3, total / 2 + 1, total - 2, total - 1, total, total + 1}) {
      Engine limited;
      limited.limits.operations_limit = limit;
      auto r = limited.eval(script);
      if (limit >= total) {
        EXPECT_TRUE(r.has_value()) << script << " limit " << limit;
        continue;
      }
      ASSERT_FALSE(r.has_value()) << script << " limit " << limit;
      EXPECT_EQ(r.error()->kind, ErrorKind::ErrorTooManyOperations);
      // The same node as a progress callback that stops the run at that operation.
      Engine stopping;
      stopping.on_progress = [&](std::uint64_t ops) -> std::optional<Dynamic> {
        if (ops > limit)
          return Dynamic();
        return std::nullopt;
      };
      auto s = stopping.eval(script);
      ASSERT_FALSE(s.has_value());
      EXPECT_EQ(s.error()->pos, r.error()->pos) << script << " limit " << limit;
    }
  }
}

} // namespace
} // namespace scrivel
