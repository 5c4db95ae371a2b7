// Call-site caches and loop shortcuts must give what a fresh look-up and a copy would give.
#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// The fixture holds no state of its own: a row is a script and the text its result must print as.
// The suites below share the one test body, so a new row in a table is a complete new test.
// Expected texts are written out by hand, which pins the value itself, unlike the
// engine-against-engine checks further down.
class FastPaths : public ::testing::TestWithParam<Case> {};

TEST_P(FastPaths, GiveWhatTheGeneralPathGives) {
  // Failures are compared as text too: a row that must fail spells out "error: ...", with line and
  // position, so moving code inside such a script changes its expected text. The script is
  // streamed because the generated test name does not show which row broke.
  EXPECT_EQ(run(GetParam().script), GetParam().expected) << GetParam().script;
}

// One method call site whose receiver changes type, with and without script methods.
INSTANTIATE_TEST_SUITE_P(
    MethodSites, FastPaths,
    ::testing::Values(
        Case{"fn array.size() { 100 + this.len() } let out = [];"
             "for x in [[1], \"ab\", [2, 3], \"c\", #{k: 1}] { out.push(x.len()); "
             "out.push(if type_of(x) == \"array\" { x.size() } else { 0 }) } out",
             "[1, 101, 2, 0, 2, 102, 1, 0, 1, 0]"},
        Case{"fn array.len() { 99 } let out = [];"
             "for x in [[1], \"ab\", [2, 3], \"c\", [4]] { out.push(x.len()) } out",
             "[99, 2, 99, 1, 99]"},
        Case{"fn string.len() { -1 } let out = [];"
             "for x in [[1], \"ab\", [2, 3], \"c\"] { out.push(x.len()) } out",
             "[1, -1, 2, -1]"},
        // A script method without a type serves every receiver.
        Case{"fn push(x) { this += [x, x] } let a = []; for k in 0..3 { a.push(k) } a",
             "[0, 0, 1, 1, 2, 2]"},
        // The same site first finds the native function, then an argument of another type.
        Case{"let out = []; for x in [1, 2.5, \"s\", 'c', ()] { out.push(x) } out",
             "[1, 2.5, \"s\", 'c', ()]"},
        Case{"let out = []; for x in [[1, 2], \"abc\", 5] { out.push(x.len()) } out",
             "error: Function not found: len (i64) (line 1, position 56)"},
        // Methods the evaluator serves itself, called again and again from one site.
        Case{"let f = |x, y| x * y; let a = [1]; let out = []; for i in 0..3 { "
             "out.push(f.call(i, 2)); out.push(a.is_shared()); out.push(f.curry(i).call(3)) } out",
             "[0, false, 0, 2, false, 3, 4, false, 6]"},
        // A shared receiver (captured by a closure) goes through its cell each time.
        Case{"let a = []; let f = || a.len(); for k in 0..3 { a.push(k); a.push(f.call()) } a",
             "[0, 1, 1, 3, 2, 5]"},
        Case{"const c = [1]; let out = []; for k in 0..2 { try { c.push(k) } catch (e) "
             "{ out.push(e.error) } } [out, c]",
             "[[\"ErrorNonPureMethodCallOnConstant\", \"ErrorNonPureMethodCallOnConstant\"], "
             "[1]]"}));

// Chains of several links keep each link's own arguments, short or long.
INSTANTIATE_TEST_SUITE_P(
    Chains, FastPaths,
    ::testing::Values(
        Case{"fn add(n, m) { this + n * m } let x = 1; x.add(2, 1).add(3, 10).add(4, 100)", "433"},
        Case{"fn add(n) { this + n } let x = 0; x.add(1).add(2).add(3).add(4).add(5).add(6)", "21"},
        Case{"let m = #{a: #{b: #{c: #{d: #{e: [1]}}}}}; m.a.b.c.d.e.push(2); m.a.b.c.d.e",
             "[1, 2]"},
        Case{"let a = [[[[[[1]]]]]]; a[0][0][0][0][0][0] = 7; a[0][0][0][0][0].push(8); a",
             "[[[[[[7, 8]]]]]]"}));

// A loop over an array variable sees the array as it was when the loop started, whatever the
// body does to the variable.
INSTANTIATE_TEST_SUITE_P(
    ArrayLoops, FastPaths,
    ::testing::Values(
        Case{"let a = [1, 2, 3]; for v in a { a.push(v * 10) } a", "[1, 2, 3, 10, 20, 30]"},
        Case{"let a = [1, 2]; let s = 0; for v in a { a = []; s += v } [s, a]", "[3, []]"},
        Case{"let a = [1, 2, 3]; let n = 0; for v in a { a += [v]; n += v } [n, a]",
             "[6, [1, 2, 3, 1, 2, 3]]"},
        Case{"let a = [1, 2, 3]; let n = 0; for v in a { eval(\"a = []\"); n += v } [n, a]",
             "[6, []]"},
        Case{"let a = [1, 2]; let f = || a.push(9); let n = 0; for v in a { f.call(); n += v } "
             "[n, a]",
             "[3, [1, 2, 9, 9]]"},
        Case{"let a = [1, 2]; let n = 0; for v in a { let f = || a.push(0); f.call(); n += 1 } "
             "[n, a]",
             "[2, [1, 2, 0, 0]]"},
        Case{"fn grow() { a.push(7) } let a = [1, 2]; let n = 0; for v in a { grow!(); n += 1 } "
             "[n, a]",
             "[2, [1, 2, 7, 7]]"},
        // Changing the loop variable leaves the array alone, nested values included.
        Case{"let a = [1, 2]; for v in a { v += 1 } a", "[1, 2]"},
        Case{"let a = [[1], [2]]; for v in a { v.push(0) } a", "[[1], [2]]"},
        Case{"const a = [[1], [2]]; let out = []; for v in a { v += [3]; out.push(v) } [out, a]",
             "[[[1, 3], [2, 3]], [[1], [2]]]"},
        Case{"let a = [1, 2, 3]; let s = 0; for (v, i) in a { s += v * i } s", "8"},
        Case{"let a = [1, 2, 3]; for a in a { a += 1 } a", "[1, 2, 3]"},
        Case{"let a = []; let r = for v in a { break 1 }; r", "()"},
        Case{"let a = [1, 2, 3]; let r = for v in a { if v == 2 { break v * 7 } }; r", "14"}));

// With a progress callback every node takes the general road: a script gives the same value
// or the same error either way, and counts the same operations under a limit that stops it.
TEST(FastPaths, GiveTheGeneralRoadsResult) {
  // No answers are listed here, since the general road supplies them at run time; a row proves
  // that both roads agree, not what the value is. Many rows repeat a call or loop so that later
  // passes meet a site already resolved, or change a type midway so that a shortcut has to give
  // up. Others sit at the edge of i64: with i starting at 9223372036854775800, seven passes of i
  // += 1 reach the maximum and the eighth overflows, where both roads must report the same error.
  const char *scripts[] = {
      // local op= local
      "let s = 0; for v in [1, 2, 3] { s += v } s",
      "let s = 10; let v = 3; s -= v; s *= v; s",
      "let s = 9223372036854775807; let v = 1; s += v; s",
      "let s = -9223372036854775807; let v = 2; s -= v; s",
      "let s = 4611686018427387904; let v = 2; s *= v; s",
      "let s = 1.5; let v = 2; s += v; s",
      "let s = 1; let v = 2.5; s += v; s",
      "let s = 1; let v = \"a\"; s += v; s",
      "let s = 1; let f = || s; let v = 2; s += v; [s, f.call()]",
      "let s = 1; let v = 2; let f = || v; s += v; s",
      "const s = 1; let v = 2; s += v",
      // if with a `{ value }` branch
      "fn f(n) { if n < 2 { n } else { f(n - 1) + f(n - 2) } } f(15)",
      "fn g(n) { if n > 0 { let x = n * 2; x } else { -n } } [g(3), g(-4)]",
      "let n = 3; let r = if n > 2 { } else { 2 }; r",
      "let n = 1; if n > 2 { 1 }",
      "let n = 5; let f = || n; if n >= 5 { n } else { 0 }",
      "let n = 5; if n == 5 { return n * 3 } else { 0 }",
      // local op local
      "let x = 3; let y = 4; [x < y, x >= y, x == y, x != y, x + y, x - y, x * y]",
      "let x = 9223372036854775807; let y = 1; x + y",
      "let x = -9223372036854775807; let y = 2; x - y",
      "let x = 4611686018427387904; let y = 2; x * y",
      "let x = 1.5; let y = 2; [x < y, x + y, y - x]",
      "let x = \"a\"; let y = \"b\"; [x < y, x + y]",
      "let x = 1; let y = (); x < y",
      "let x = 2; let f = || x; let y = 3; [x * y, f.call()]",
      // text += text on a local
      "let s = \"ab\"; let t = \"cd\"; s += t; s += \"!\"; [s, t]",
      "let s = \"\"; let e = \"\"; s += \"x\"; s += e; e += s; [s, e]",
      "let s = \"ab\"; s += s; s += s; s",
      "let s = \"ab\"; let t = s; s += t; t += \"?\"; [s, t]",
      "fn f(s, t) { s += t; s += \"!\"; s } let a = \"a\"; [f(a, \"b\"), a]",
      "let s = \"a\"; let f = || s; s += \"b\"; [s, f.call()]",
      "let s = \"a\"; let c = 'b'; s += c; s += 'c'; s",
      "let s = 1; s += \"a\"; s",
      "let s = \"abca\"; s -= \"a\"; s",
      // comparers called back by sort
      "let a = [5, 3, 8, 1, 9, 2]; a.sort(|p, q| p < q); a",
      ("let a = []; for k in 0..80 { a.push((k * 37) % 23) } let b = a; let c = a; "
       "a.sort(|p, q| q <= p); b.sort(|p, q| p != q); c.sort(|p, q| p >= q); [a, b, c]"),
      "let a = [3, 1.5, 2, -1, 0.5]; a.sort(|p, q| p < q); a",
      ("let a = []; for k in 0..70 { a.push((k * 53) % 31) } let b = a; let c = a; let d = a; "
       "a.sort(|p, q| p == q); b.sort(|p, q| q > p); c.sort(|p, q| q < p); d.sort(|p, q| p <= q); "
       "[a, b, c, d]"),
      "let a = [3, 9223372036854775807, -9223372036854775807 - 1, 0]; a.sort(|p, q| p > q); a",
      "let a = [4, 2, 3]; let s = [a]; s[0].sort(|p, q| p < q); [a, s]",
      "let a = [3, \"x\", 1]; a.sort(|p, q| p > q); a",
      "let a = [2, 1]; let f = |p, q| p < q; a.sort(f); [a, f.call(1, 2)]",
      "let a = [5, 3, 8, 1]; let n = 0; a.sort(|p, q| { n += 1; p > q }); [a, n > 0]",
      "fn by_len(p, q) { p.len() - q.len() } let a = [\"cc\", \"a\"]; a.sort(Fn(\"by_len\")); a",
      "let a = [1, 3, 2]; a.sort((|d, p, q| (p - q) * d).curry(-1)); a",
      "let a = [2, 1, 3]; a.sort(|p, q| if p == 3 { throw 1 } else { p < q }); a",
      "let a = [2, 1]; a.sort(|p| true); a",
      // method calls on a local
      "let a = []; for k in 0..3 { a.push(k); a.push(a.len()) } a",
      "let a = 5; a.push(1)",
      "let a = [1]; let f = || a.len(); a.push(f.call()); a",
      "let s = \"ab\"; s.len() + s.to_upper().len()",
      // push on a local array
      "let a = []; for k in 0..5 { a.push(k) } a.push(\"x\"); a.push(1.5); a",
      "let a = []; for x in [1, \"s\", 2, [3]] { a.push(x) } a",
      "let a = [1]; for k in 0..2 { a.push(a) } a",
      "const c = [1]; c.push(2)",
      "let a = []; let f = || a.len(); for k in 0..3 { a.push(k) } [a, f.call()]",
      "let a = []; let x = [1]; let f = || x; for k in 0..2 { a.push(x) } x.push(2); [a, f.call()]",
      "let s = 5; for k in 0..2 { s.push(k) }",
      "let b = blob(2); for k in 0..3 { b.push(k) } b",
      "let a = []; for k in 0..3 { let b = a; a.push(k); b.push(-k); a = b } a",
      // range loops whose body is only that push
      "let a = [7]; for k in 0..6 { a.push(k) } let b = []; for k in 2..=4 { b.push(1.5) } [a, b]",
      "let a = []; let x = 'c'; for k in 0..3 { a.push(x) } for k in 0..2 { a.push(k) } a",
      "let a = []; for k in 0..3 { a.push(k) } for k in 0..3 { a.push(\"s\") } a",
      "let a = []; let f = || a; for k in 0..3 { a.push(k) } [a, f.call()]",
      "let a = []; let x = 1; let f = || x; for k in 0..3 { a.push(x) } a",
      "let a = []; for k in 0..1 { a.push(k) } for k in 5..5 { a.push(k) } a",
      "let a = [9]; for k in 0..3 { a.push(k) } for k in 0..=40 { a.push(-k) } [a.len(), a[44]]",
      // range loops whose body is only local op= number constant
      "let i = 0; let f = 0.0; for k in 0..10 { i += 1; f += 1.5 } [i, f]",
      "let p = 1; let f = 1.0; for k in 1..=6 { p *= 3; p -= 1; f /= 2.0; f *= 3.0 } [p, f]",
      "let i = 9223372036854775800; for k in 0..10 { i += 1 } i",
      "let p = 1; for k in 0..70 { p *= 2 } p",
      "let i = -9223372036854775800; for k in 0..10 { i -= 1 } i",
      "let i = 0; for k in 0..5 { i += 1; i *= 2.5 } i",
      "let i = 0; let f = || i; for k in 0..3 { i += 2 } [i, f.call()]",
      "const c = 1; for k in 0..3 { c += 1 } c",
      "let s = \"a\"; for k in 0..3 { s += 1 } s",
      "let u = (); for k in 0..2 { u += 1 } u",
      "let n = 0; for k in 0..4 { k *= 10; n += 1 } n",
      "let i = 0; for k in 5..5 { i += 1 } for k in 3..=1 { i += 1 } i",
      "let i = 0; for k in 9223372036854775806..=9223372036854775807 { i += 1 } i",
      "fn f(n) { let i = 0; for k in 0..n { i += 3 } i } [f(4), f(0)]",
      "let i = 0; eval(\"let j = 1\"); for k in 0..3 { i += 1; j += 1 } [i, j]",
      // the same with local op= local, over ranges and arrays read in place
      "let s = 0; let d = 3; for k in 0..5 { s += k; s -= d; d *= k } [s, d]",
      "let s = 1; for k in 0..3 { s += s } s",
      "let a = [1, 2, 3]; let s = 0; let p = 1; for v in a { s += v; p *= v; s -= 1 } [s, p]",
      "let a = [1, 2.5, 4]; let s = 0; for v in a { s += v } s",
      "let a = [1, \"x\", 2]; let s = 0; for v in a { s += v } s",
      "let a = [9223372036854775807, 1]; let s = 0; for v in a { s += v } s",
      "let a = [1, 2]; let s = 0; let f = || s; for v in a { s += v } [s, f.call()]",
      "let a = []; let s = 0; for v in a { s += v } s",
      "let a = [3, 4]; let f = || a; let s = 0; for v in a { s += v } s",
      "let s = \"a\"; let t = \"b\"; for k in 0..5 { s += t } s",
      "let f = 1; let n = 0; for k in 0..6 { f *= 2.5; n += k } [f, n]",
      // direct calls (a call site's second call on), their frames named by the function's
      // parameters
      "fn f(a, b) { if a < 1 { b } else { f(a - 1, b + a) } } f(10, 0)",
      "fn g(n) { if n > 0 { g(n + 1) } else { n } } g(9223372036854775805)",
      "fn g(n) { if n < 0 { g(n - 1) } else { n } } g(-9223372036854775805)",
      "fn g(n, k) { if k < 1 { n } else { [g(n - -5, k - 1), g(n + -1, k - 1)] } } g(3, 2)",
      "fn g(n) { n } let r = []; for x in [1, 2.5, \"a\"] { r.push(g(x + 1)) } r",
      "fn g(n) { n * 2 } let r = []; for x in [1, 2.5, ()] { r.push(g(x - 1)) } r",
      "fn g(n) { n } let x = 1; let c = || x; let r = []; for k in 0..2 { r.push(g(x + 1)) } r",
      "fn g(n) { n } let r = []; for x in [7, 8] { r.push([g(x * 3), g(x < 8), g(-x), g(x)]) } r",
      "fn g(n) { n } let r = []; for x in [7, 0] { r.push(g(14 / x)) } r",
      "fn f(n) { let c = || n; n += 1; c.call() } let r = []; for k in 0..3 { r.push(f(k)) } r",
      "fn f(n) { || n + 1 } let r = []; for k in 0..3 { r.push(f(k)) } [r[0].call(), r[2].call()]",
      "fn f(a) { a.push(0); a } let x = [1]; let r = []; for k in 0..3 { r.push(f(x)) } [r, x]",
      "fn f(n) { eval(\"let m = n * 3\"); m + n } let r = []; for k in 0..3 { r.push(f(k)) } r",
      "fn f(n) { eval(\"n += 1\"); n } let n = 9; for k in 0..2 { n = f(k) + n } n",
      "fn f(n) { [is_def_var(\"n\"), is_def_var(\"k\")] } let r = 0; for k in 0..2 { r = f(k) } r",
      "fn f(n) { if n < 1 { throw n - 5 } else { f(n - 1) } } f(3)",
      "fn f(n) { if n < 1 { n.nothing() } else { f(n - 1) } } f(2)",
      "fn f(n) { if n < 2 { n } else { f(n - 1) + missing } } f(4)",
      "fn f(n) { if n < 1 { 0 } else { f(n - 1) + 1 } } f(50)",
      "fn f(n) { if n < 1 { 0 } else { f(n - 1) + 1 } } f(70)",
      "fn f(n) { } fn g(n) { let k = n; k } let r = []; for k in 0..2 { r.push([f(k), g(k)]) } r",
      // calls answered without a frame: the branch taken gives the parameter back
      "fn g(n) { if n >= 2 { g(n - 1) + g(n - 2) } else { n } } [g(0), g(1), g(12)]",
      "fn g(n) { if n > 9223372036854775806 { n } else { g(n + 1) } } g(9223372036854775804)",
      "fn g(n) { if n < -9223372036854775807 { n } else { g(n - 1) } } g(-9223372036854775805)",
      "fn g(n) { if n < 0 { n } else { g(n + 1) } } g(9223372036854775806)",
      "fn g(n) { if n < 2 { n } else { g(n - 1) } } [g(5), g(4.5)]",
      "fn g(n) { if n < 2 { n } else { g(n - 1) } } g(\"x\")",
      "fn g(n) { if n == 3 { n } else { [n, g(n + 1)] } } g(0)",
      "fn g(n) { if n != 3 { n } else { g(n + 1) * 10 } } [g(3), g(2)]",
      "fn g(n) { if n <= 0 { n } else { g(n - 1) - 1 } } g(6)",
      "fn g(n) { if n < 2 { n } else { g(n - 1) + g(n - 2) } } let a = [g(10)]; a.push(g(11)); a",
      // calls that enter the branch their argument takes
      "fn g(n) { if n < 1 { 100 } else { g(n - 1) + n } } [g(0), g(5)]",
      ("fn g(n) { if n >= 3 { [n] } else { g(n + 1) } } "
       "let r = []; for k in 0..5 { r.push(g(k + 0)) } r"),
      "fn g(n) { if n > 2 { g(n - 1) * 2 } else { if n == 2 { n + 40 } else { n } } } g(6)",
      "fn g(n) { if n < 1 { n.nothing() } else { g(n - 1) } } g(3)",
  };
  // Its output is compared with that of run() below, so the "error: " prefix and the two
  // formatters have to match what run() produces, or failing scripts would differ in wording
  // alone. It takes any result type because it is only asked for a truth test, a value and an
  // error pointer.
  auto text = [](const auto &r) {
    return r ? debug_text(*r) : "error: " + fmt_eval_error(*r.error());
  };
  // Engines and the counter are made anew for each script, so functions, settings or counts from
  // one row cannot reach the next.
  for (const char *script : scripts) {
    Engine general;
    std::uint64_t ops = 0;
    // Merely having this callback set puts the engine on the general road; removing it because it
    // seems to do nothing but count would leave two runs of the same shortcuts being compared.
    // Returning nullopt lets the run go on, while a value would end it.
    general.on_progress = [&](std::uint64_t n) -> std::optional<Dynamic> {
      // The engine passes the running total, not a step, so the value is overwritten rather than
      // added. After the run ops holds the count of the last operation reported.
      ops = n;
      return std::nullopt;
    };
    auto expected = general.eval(script);
    // This run gets no progress callback, so the shortcuts are open to it. Comparing texts covers
    // value, type as printed (3 against 3.0), error wording and position together.
    EXPECT_EQ(run(script), text(expected)) << script;
    // A script that fails stops partway, so ops is not the count of a finished run and cannot
    // serve as the exact limit tested below. For such rows the text comparison is the whole check.
    if (!expected)
      continue;
    // A third engine, again without a callback, so that it is the shortcuts' own counting that
    // meets the limit.
    Engine limited;
    // The limit is inclusive: a script that counts 24 operations must finish under a limit of 24
    // and be stopped under 23. A shortcut that counts one too many fails the first check, and one
    // that counts one too few slips past the second. Both are needed to pin the number exactly.
    limited.limits.operations_limit = ops;
    EXPECT_EQ(text(limited.eval(script)), text(expected)) << script;
    // The subtraction is unsigned, so it relies on a finished script having counted at least one
    // operation; from 0 it would wrap round to a huge limit.
    limited.limits.operations_limit = ops - 1;
    auto stopped = limited.eval(script);
    // This has to be an ASSERT because the next line reads the error, which a successful result
    // does not have. It leaves the whole test, so the scripts after a failing one are not tried in
    // that run.
    ASSERT_FALSE(stopped.has_value()) << script;
    EXPECT_EQ(stopped.error()->kind, ErrorKind::ErrorTooManyOperations) << script;
  }
}

// Ten pushes against a size of 5 make sure the limit is met well after the first pass, when the
// call site no longer looks the function up. A size check made just during look-up would let the
// array grow past it unnoticed.
TEST(MethodSites, CachedCallsKeepTheDataSizeLimits) {
  // The first call resolves; the later ones take the cached function and must still refuse.
  struct L {
    std::uint64_t array_limit;
    EngineCeilings ceilings;
  };
  // The rows put the 5 in two different places: the first in the engine's array limit, with
  // default ceilings, the second in the ceilings, with the array limit at 0. EngineCeilings is
  // filled by position, so a change in the order of its fields changes what the second row tests.
  for (const L &c : {L{5, EngineCeilings{}}, L{0, EngineCeilings{1 << 20, 5, 1 << 16}}}) {
    Engine engine;
    engine.limits.array_size_limit = c.array_limit;
    engine.ceilings = c.ceilings;
    // The two bodies differ on purpose. With a second statement the loop runs its steps in turn,
    // while a body that is nothing but a push is a shape the table above lists separately, so both
    // ways of appending have to refuse. The engine is shared, and the second script must fail even
    // though the first has already been stopped on it.
    for (const char *script : {"let a = []; let n = 0; for i in 0..10 { a.push(i); n += 1 } n",
                               "let a = []; for i in 0..10 { a.push(i) } a.len()"}) {
      auto r = engine.eval(script);
      ASSERT_FALSE(r.has_value()) << c.array_limit << script;
      EXPECT_EQ(r.error()->kind, ErrorKind::ErrorDataTooLarge) << c.array_limit << script;
      // Just the start of the message is pinned; whatever follows it, such as the position, may
      // change without breaking this test.
      EXPECT_TRUE(fmt_eval_error(*r.error()).starts_with("Size of array/BLOB too large"));
    }
  }
}

// Two characters are added per pass, so the length goes 2, 4, 6 and the third append is the first
// to pass 5. The added text comes once from a local variable and once from a literal, because an
// append may take a different path for each.
TEST(TextAppends, KeepTheStringLimit) {
  for (const char *script : {"let s = \"\"; let p = \"ab\"; for i in 0..10 { s += p } s",
                             "let s = \"\"; for i in 0..10 { s += \"ab\" } s"}) {
    Engine engine;
    engine.limits.string_size_limit = 5;
    auto r = engine.eval(script);
    ASSERT_FALSE(r.has_value()) << script;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorDataTooLarge) << script;
    EXPECT_TRUE(fmt_eval_error(*r.error()).starts_with("Length of string")) << script;
  }
}

// f(n) calls itself n times before it sorts, so f(0) sorts with one script frame open and f(2)
// with three, and the comparer's call comes on top of those. One script thus meets a given depth
// limit at several distances from it.
TEST(Comparers, MeetTheCallDepthAndVariableLimitsAsCalls) {
  // A comparer compared in place must fail where its call would: at the depth limit, and
  // with no room for its two parameters.
  const char *script = "fn f(n) { if n < 1 { let a = [3, 1, 2]; a.sort(|p, q| p < q); a } "
                       "else { f(n - 1) } } [f(0), f(1), f(2)]";
  // Both sides of the comparison go through this one function, so the exact wording is free here;
  // what counts is that the two engines end in the same value or the same error.
  auto text = [](const auto &r) {
    return r ? debug_text(*r) : "error: " + fmt_eval_error(*r.error());
  };
  struct L {
    std::uint64_t depth, variables;
  };
  // Depths 1 to 3 cut into the nesting the script needs, with variables left plentiful. The rows
  // with depth 8 turn this round, and their 3, 4 and 5 lie around the four names used in the
  // innermost f: n, a, p and q. Varying one limit at a time shows which of them caused a
  // difference.
  for (const L &l : {L{1, 100}, L{2, 100}, L{3, 100}, L{8, 3}, L{8, 4}, L{8, 5}}) {
    Engine plain, general;
    // Pointers are needed because a braced list holds const copies of its elements, and the limits
    // have to land on the two engines themselves.
    for (Engine *e : {&plain, &general}) {
      e->limits.call_depth_limit = l.depth;
      e->limits.variables_limit = l.variables;
    }
    // The callback has no work to do; its presence is what sends this engine down the general
    // road, while plain is left free to compare in place.
    general.on_progress = [](std::uint64_t) -> std::optional<Dynamic> { return std::nullopt; };
    // No result is written down for any limit. Under the tight ones both engines may fail, and
    // then the error texts must be equal, place and call chain included.
    EXPECT_EQ(text(plain.eval(script)), text(general.eval(script)))
        << l.depth << " " << l.variables;
  }
}

// The first two scripts return the parameter from the if branch and from the else branch, the
// third makes two calls per step. At their deepest all of them nest four calls: f(3) goes through
// f(2) and f(1) to f(0), and f(4) in the third goes through f(3) and f(2) to f(1). If the last
// step went uncounted, a script would get by with a limit one lower than the general road needs.
TEST(RecursionLeaves, MeetTheCallDepthLimitAsCalls) {
  // A last step answered without its frame still counts as a call against the depth limit.
  const char *scripts[] = {
      "fn f(n) { if n < 1 { n } else { f(n - 1) } } [f(0), f(1), f(2), f(3)]",
      "fn f(n) { if n >= 1 { f(n - 1) } else { n } } [f(0), f(1), f(2), f(3)]",
      "fn f(n) { if n < 2 { n } else { f(n - 1) + f(n - 2) } } f(4)",
  };
  auto text = [](const auto &r) {
    return r ? debug_text(*r) : "error: " + fmt_eval_error(*r.error());
  };
  // Limits 1 to 5 lie on both sides of the four nested calls, so each script is seen failing
  // early, failing near the last step and running with room to spare.
  for (const char *script : scripts)
    for (std::uint64_t depth : {1, 2, 3, 4, 5}) {
      // A new pair for each combination, so that a run stopped at one depth leaves nothing behind
      // for the next.
      Engine plain, general;
      // One chained assignment gives both engines the same limit; setting them apart would turn a
      // mere difference in settings into a test failure.
      plain.limits.call_depth_limit = general.limits.call_depth_limit = depth;
      general.on_progress = [](std::uint64_t) -> std::optional<Dynamic> { return std::nullopt; };
      EXPECT_EQ(text(plain.eval(script)), text(general.eval(script))) << depth << " " << script;
    }
}

// The counts are plain numbers, not taken from a second engine. If the counting changed in the
// same way on both roads, the comparisons above would still agree, and this test would be the one
// to notice. Scripts run under operation limits depend on these totals staying put.
TEST(ArrayLoops, CountTheSameOperations) {
  // Reading the array in place counts what evaluating and copying the variable counted.
  Engine engine;
  std::uint64_t ops = 0;
  engine.on_progress = [&](std::uint64_t n) -> std::optional<Dynamic> {
    ops = n;
    return std::nullopt;
  };
  // The pairs must all have one type to share a braced list: the literals decay to const char
  // pointers whatever their length, and the u suffix keeps the counts unsigned like ops. The
  // second row has an empty body and an index variable, so it counts the loop without any work in
  // it.
  for (const auto &[script, count] : {
           std::pair{"let x = [1, 2, 3, 4]; let s = 0; for v in x { s += v } s", 24u},
           std::pair{"let x = [1, 2, 3, 4]; for (v, i) in x { } x", 14u},
       }) {
    // One engine and one callback serve both rows. Without the reset, a run that reported nothing
    // would be judged by the count left over from the row before.
    ops = 0;
    // A run that failed would leave a partial count, so the test stops here instead of comparing a
    // number that means nothing.
    ASSERT_TRUE(engine.eval(script).has_value()) << script;
    EXPECT_EQ(ops, count) << script;
  }
}

} // namespace
} // namespace scrivel
