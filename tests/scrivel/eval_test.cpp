/*
 * Runs whole scripts through the engine and compares what comes out: the debug text of the result,
 * or the kind, message and position of the error. Tables of scripts feed the parameterised
 * fixtures for values and errors, and separate tests cover what needs a specially set engine, such
 * as optimizer levels, limits, callbacks and a host scope. Settings are made on the engine before
 * the script is evaluated. The limit tests mostly place a script at or just past a boundary, so a
 * change in how operations or sizes are counted shows up as a failure. Positions in the expected
 * errors are columns of the script text, so editing a script means counting them again.
 */
#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// Carries no state of its own; the suites below differ just in their tables. A new script with a
// known result needs one more Case in the fitting table.
class Values : public ::testing::TestWithParam<Case> {};

// The result is compared as debug text, so strings appear with quotes and escapes, and a script
// without a value gives "()".
TEST_P(Values, GiveTheirDebugText) { EXPECT_EQ(run(GetParam().script), GetParam().expected); }

// Most literals print back as they were written. Map keys gain quotes, and the interpolated text
// is worked out first: x + 1 with x = 5 gives "v=6!".
INSTANTIATE_TEST_SUITE_P(Literals, Values,
                         ::testing::Values(Case{"42", "42"}, Case{"1.5", "1.5"},
                                           Case{"\"a\\tb\"", "\"a\\tb\""}, Case{"'x'", "'x'"},
                                           Case{"()", "()"},
                                           Case{"[1, \"a\", 'c', ()]", "[1, \"a\", 'c', ()]"},
                                           Case{"#{a: 1, b: [2]}", "#{\"a\": 1, \"b\": [2]}"},
                                           Case{"let x = 5; `v=${x + 1}!`", "\"v=6!\""}));

// Integer division truncates toward zero and the remainder takes the sign of the left side: -7 / 2
// is -3 and -7 % 3 is -1. Shifts beyond the width don't wrap: 1 << 64 is 0 and -1 >> 100 stays -1.
// Float equality allows a small difference, so 0.1 + 0.2 equals 0.3. Subtracting a string removes
// every occurrence, which takes "banana" to "ba".
INSTANTIATE_TEST_SUITE_P(
    Operators, Values,
    ::testing::Values(
        Case{"1 + 2 * 3", "7"}, Case{"-7 / 2", "-3"}, Case{"-7 % 3", "-1"}, Case{"7 % -3", "1"},
        Case{"2 ** 62", "4611686018427387904"}, Case{"1 << 64", "0"}, Case{"-1 >> 100", "-1"},
        Case{"5 / 2.0", "2.5"}, Case{"0.1 + 0.2 == 0.3", "true"}, Case{"1 == 1.0", "true"},
        Case{"\"banana\" - \"an\"", "\"ba\""}, Case{"'a' + 'b'", "\"ab\""},
        Case{"\"ab\" > 'a'", "true"}, Case{"\"\" < 'a'", "true"}, Case{"1 == \"1\"", "false"},
        Case{"() == ()", "true"}, Case{"true ^ true", "false"}, Case{"let x = 5; x += 2; x", "7"},
        Case{"let s = \"ab\"; s += 'c'; s", "\"abc\""},
        Case{"let a = [1]; a += [2, 3]; a += 4; a", "[1, 2, 3, 4]"},
        Case{"let x = 1; x += 1.5; x", "2.5"}, Case{"!true", "false"}, Case{"-(3)", "-3"}));

// Loop counters start at 0, so the pair loop sums 10 * 0 + 20 * 1 + 30 * 2 = 80. A break can give
// its loop a value: 3 * 7 = 21. A try statement gives "()" even when its handler ends in an
// expression, so the next case carries the error out in v. A tag survives the copy of an integer
// but not of a string. Iterating "héllo" goes by characters, 5, not by its 6 bytes.
INSTANTIATE_TEST_SUITE_P(
    Statements, Values,
    ::testing::Values(
        Case{"let x = 0; for i in 0..5 { x += i } x", "10"},
        Case{"let s = 0; for (v, i) in [10, 20, 30] { s += v * i } s", "80"},
        Case{"let n = 0; while n < 3 { n += 1 } n", "3"},
        Case{"let n = 0; loop { n += 1; if n == 4 { break } } n", "4"},
        Case{"let n = 0; do { n += 1 } while n < 3; n", "3"},
        Case{"let n = 0; do { n += 1 } until n == 2; n", "2"},
        Case{"let r = for i in 0..10 { if i == 3 { break i * 7 } }; r", "21"},
        Case{"let x = 3; if x > 2 { \"big\" } else { \"small\" }", "\"big\""},
        Case{"switch 5 { 1..=5 => \"low\", _ => \"other\" }", "\"low\""},
        Case{"switch 5.0 { 1..=5 => \"low\", _ => \"other\" }", "\"low\""},
        Case{"switch \"b\" { \"a\" => 1, \"b\" => 2, _ => 3 }", "2"},
        Case{"fn foo() { 1 } switch Fn(\"foo\") { Fn(\"bar\") => 1, Fn(\"foo\") => 2, _ => 3 }",
             "2"},
        Case{"{ let x = 1; } let x = 2; x", "2"}, Case{"let x = 1; let x = x + 1; x", "2"},
        Case{"let s = \"x\"; s.tag = 5; let t = s; [s.tag, t.tag]", "[5, 0]"},
        Case{"let n = 3; n.tag = 5; let m = n; m.tag", "5"},
        Case{"let c = 0; for ch in \"héllo\" { c += 1 } c", "5"},
        Case{"try { throw 42 } catch (e) { e }", "()"},
        Case{"let v = 0; try { throw 42 } catch (e) { v = e } v", "42"},
        Case{"let m = (); try { x + 1 } catch (e) { m = e.error } m",
             "\"ErrorVariableNotFound\""}));

// Overloads are told apart by parameter count: f() + f(10) is 1 + 10. A captured variable is
// shared, not copied, so setting y to 20 after the closure is made gives 5 + 20 = 25. Curried
// arguments go in front: g(10, 4) is 6. Fn("g") may stand before the definition of g.
INSTANTIATE_TEST_SUITE_P(
    Functions, Values,
    ::testing::Values(
        Case{"fn add(a, b) { a + b } add(2, 3)", "5"},
        Case{"fn fib(n) { if n < 2 { n } else { fib(n - 1) + fib(n - 2) } } fib(15)", "610"},
        Case{"fn f(x) { return x * 2; 99 } f(4)", "8"},
        Case{"fn f() { 1 } fn f(x) { x } f() + f(10)", "11"},
        Case{"let f = |x| x + 1; f.call(2)", "3"},
        Case{"let y = 10; let f = |x| x + y; call(f, 5)", "15"},
        Case{"let y = 10; let f = |x| x + y; y = 20; f.call(5)", "25"},
        Case{"let n = 0; let inc = || n += 1; inc.call(); inc.call(); n", "2"},
        Case{"let f = Fn(\"g\"); fn g(a) { a * 3 } f.call(2)", "6"},
        Case{"fn g(a, b) { a - b } let h = curry(Fn(\"g\"), 10); h.call(4)", "6"},
        Case{"let a = [1, 2]; a.push(3); a.len()", "3"},
        Case{"let a = [1, 2]; push(a, 3); len(a)", "3"}, Case{"\"héllo\".len()", "5"},
        Case{"fn double() { this * 2 } let x = 21; x.double()", "42"},
        Case{"let m = #{n: 1, inc: |d| this.n += d}; m.inc(4); m.n", "5"},
        Case{"type_of(1)", "\"i64\""}, Case{"type_of(\"x\")", "\"string\""},
        Case{"let a = [1]; [a.type_of(), a.is_shared()]", "[\"array\", false]"},
        Case{"is_def_fn(\"f\", 1)", "false"}, Case{"fn f(x) {} is_def_fn(\"f\", 1)", "true"},
        Case{"let x = 1; is_def_var(\"x\")", "true"}, Case{"eval(\"let q = 7;\"); q", "7"},
        // The text's own variables are its own, not the caller's slots where it counted them.
        Case{"let x = 10; eval(\"let y = 1; y = 5;\"); [x, y]", "[10, 5]"},
        Case{"let x = 10; eval(\"let y = 1; y += 5;\"); [x, y]", "[10, 6]"},
        // Closures an evaluated text makes outlive it, with what they captured and the
        // closures inside them.
        Case{"eval(\"let f = |x| x * 2;\"); f.call(3)", "6"},
        Case{"eval(\"let k = 5; let f = |x| x + k;\"); k = 7; f.call(1)", "8"},
        Case{"eval(\"let g = |x| [1, 2].map(|y| y * x);\"); g.call(3)", "[3, 6]"},
        Case{"let m = eval(\"#{twice: |x| x * 2}\"); m.twice(4)", "8"},
        // Called in the caller's scope: what the body defines stays, the
        // parameters go.
        Case{"let q = 1; fn f(a) { let z = [a]; z.push(2); } f!(q); "
             "[z, q, is_def_var(\"a\")]",
             "[[1, 2], 1, false]"},
        Case{"to_string(1.0)", "\"1.0\""}, Case{"to_debug(\"a\")", "\"\\\"a\\\"\""},
        Case{"print(42)", "()"}));

// Negative indexes count from the end. Integers are indexed by bit, lowest first: setting bit 1 of
// 5 (binary 101) gives 7, and writing 3 into bits 4 and 5 of 0 gives 3 * 16 = 48, which 48[4..]
// reads back as 3. A blob element keeps the low byte, so 300 is stored as 300 - 256 = 44. A
// missing map property reads as "()".
INSTANTIATE_TEST_SUITE_P(
    Chains, Values,
    ::testing::Values(
        Case{"let a = [1, 2, 3]; a[-1]", "3"}, Case{"let a = [[1, 2], [3]]; a[0][1]", "2"},
        Case{"let a = [1, 2]; a[0] = 9; a", "[9, 2]"},
        Case{"let a = [1, 2]; a[1] += 5; a", "[1, 7]"},
        Case{"let m = #{}; m.x = 1; m[\"y\"] = 2; m", "#{\"x\": 1, \"y\": 2}"},
        Case{"let m = #{a: #{b: 1}}; m.a.b = 5; m.a.b", "5"}, Case{"let m = #{}; m.missing", "()"},
        Case{"let s = \"abc\"; s[-1] = 'x'; s", "\"abx\""}, Case{"\"abc\"[1..=1]", "\"b\""},
        Case{"let s = \"abc\"; s[0..2] = \"XY\"; s", "\"XYc\""},
        // A reversed range is empty: the value goes in at its start, nothing is repeated.
        Case{"let s = \"abc\"; s[2..1] = \"Z\"; s", "\"abZc\""},
        Case{"let s = \"abcd\"; s[2..=0] = \"Z\"; s", "\"abZcd\""},
        Case{"let x = 5; x[1] = true; x", "7"}, Case{"let x = 0; x[4..6] = 3; x", "48"},
        Case{"5[0]", "true"}, Case{"48[4..]", "3"}, Case{"let b = blob(2); b[0] = 300; b[0]", "44"},
        Case{"let m = (); m?.x", "()"}, Case{"let a = [#{v: 1}]; a[0].v = 2; a[0].v", "2"}));

// The message is the complete formatted text, with the position and, for errors inside calls, a
// further line for each call.
struct ErrorCase {
  const char *script;
  ErrorKind kind;
  const char *message;
};

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// Kinds are compared by name, so a mismatch prints readable words instead of numbers.
TEST_P(Errors, HaveTheirKindAndMessage) {
  Engine engine;
  auto r = engine.eval(GetParam().script);
  // Must stop the test here: error() may be read only when the result holds no value.
  ASSERT_FALSE(r.has_value()) << GetParam().script;
  EXPECT_EQ(error_kind_name(r.error()->kind), error_kind_name(GetParam().kind));
  EXPECT_EQ(fmt_eval_error(*r.error()), GetParam().message);
}

// Operator errors point at the operator: in the first script the number fills columns 1 to 19, so
// the + stands at 21. Errors inside a function come first with their own position, followed by the
// call and its position, so "fn f() { x } f()" reports 10 and then 14. An unknown function is
// listed with the types of its arguments, since overloads are looked up by them.
INSTANTIATE_TEST_SUITE_P(
    Runtime, Errors,
    ::testing::Values(
        ErrorCase{"9223372036854775807 + 1", ErrorKind::ErrorArithmetic,
                  "Addition overflow: 9223372036854775807 + 1 (line 1, position 21)"},
        ErrorCase{"let x = 5; x /= 0", ErrorKind::ErrorArithmetic,
                  "Division by zero: 5 / 0 (line 1, position 14)"},
        // Into an element the same: at the operator; a constant is named where the place starts.
        ErrorCase{"let a = [1]; a[0] /= 0", ErrorKind::ErrorArithmetic,
                  "Division by zero: 1 / 0 (line 1, position 19)"},
        ErrorCase{"const a = [1]; a[0] += 2", ErrorKind::ErrorAssignmentToConstant,
                  "Cannot modify constant a (line 1, position 16)"},
        // The optimizer knows these members' values, and still leaves the places written named.
        ErrorCase{"const m = #{x: 1}; m.x = 2", ErrorKind::ErrorAssignmentToConstant,
                  "Cannot modify constant m (line 1, position 20)"},
        ErrorCase{"const m = #{x: 1}; m[\"x\"] += 2", ErrorKind::ErrorAssignmentToConstant,
                  "Cannot modify constant m (line 1, position 20)"},
        // A value its place cannot hold (a bit, a bit field, a byte, a character) is blamed
        // on the assignment, plain or compound.
        ErrorCase{"let v = 1; v[0] = 3", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: i64 (expecting bool) (line 1, position 17)"},
        ErrorCase{"let v = 1; v[0..2] = true", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: bool (expecting integer) (line 1, position 20)"},
        ErrorCase{"let b = blob(2); b[1] = \"x\"", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: string (expecting INT) (line 1, position 23)"},
        ErrorCase{"let s = \"abc\"; s[0] += 'x'", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: string (expecting char) (line 1, position 21)"},
        ErrorCase{"2 ** -1", ErrorKind::ErrorArithmetic,
                  "Integer raised to a negative power: 2 ** -1 (line 1, position 3)"},
        ErrorCase{"x", ErrorKind::ErrorVariableNotFound,
                  "Variable not found: x (line 1, position 1)"},
        ErrorCase{"let a = [1, 2, 3]; a[3]", ErrorKind::ErrorArrayBounds,
                  "Array index 3 out of bounds: only 3 elements in array (line 1, position 22)"},
        ErrorCase{"\"héllo\"[5]", ErrorKind::ErrorStringBounds,
                  "String index 5 out of bounds: only 5 characters in string (line 1, position "
                  "9)"},
        ErrorCase{"64[64]", ErrorKind::ErrorBitFieldBounds,
                  "Bit-field index 64 out of bounds: only 64 bits in bit-field (line 1, position "
                  "4)"},
        ErrorCase{"let c = 1; if c { 2 }", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: i64 (expecting bool) (line 1, position 15)"},
        // Blamed on the operand that is not a bool; later operands are never reached.
        ErrorCase{"let n = 1; let t = true; t && n", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: i64 (expecting bool) (line 1, position 31)"},
        ErrorCase{"let f = false; let x = 2.5; f || x || nosuch", ErrorKind::ErrorMismatchDataType,
                  "Data type incorrect: f64 (expecting bool) (line 1, position 34)"},
        ErrorCase{"let n = 5; for x in n { print(x) }", ErrorKind::ErrorFor,
                  "For loop expects iterable type (line 1, position 21)"},
        // Blamed where the iterable's text starts, not on its last dot.
        ErrorCase{"let c = #{n: 5}; for x in c.n { print(x) }", ErrorKind::ErrorFor,
                  "For loop expects iterable type (line 1, position 27)"},
        ErrorCase{"export nosuch as y;", ErrorKind::ErrorVariableNotFound,
                  "Variable not found: nosuch (line 1, position 8)"},
        ErrorCase{"const c = [1]; c.push(2)", ErrorKind::ErrorNonPureMethodCallOnConstant,
                  "Non-pure method 'push' cannot be called on constant (line 1, position 18)"},
        ErrorCase{"foo(\"a\", 1)", ErrorKind::ErrorFunctionNotFound,
                  "Function not found: foo (&str | ImmutableString | String, i64) (line 1, "
                  "position 1)"},
        ErrorCase{"throw 42", ErrorKind::ErrorRuntime, "Runtime error: 42 (line 1, position 1)"},
        ErrorCase{"throw", ErrorKind::ErrorRuntime, "Runtime error (line 1, position 1)"},
        ErrorCase{"fn f() { x } f()", ErrorKind::ErrorInFunctionCall,
                  "Variable not found: x (line 1, position 10)\nin call to function 'f' (line "
                  "1, position 14)"},
        ErrorCase{"Fn(\"+\")", ErrorKind::ErrorParsing,
                  "Syntax error: '+' is a reserved symbol (line 1, position 4)"},
        ErrorCase{"eval(\"fn h() { 1 }\")", ErrorKind::ErrorParsing,
                  "Syntax error: Function definitions must be at global level and cannot be "
                  "inside a block or another function (line 1, position 1)"},
        // A callback whose parameters fit reports its own error; one called by name is
        // reported inside the package function.
        ErrorCase{"[1, 2].filter(|x| zz(x))", ErrorKind::ErrorInFunctionCall,
                  "Function not found: zz (i64) (line 1, position 19)\nin closure call (line 1, "
                  "position 8)"},
        ErrorCase{"fn f(a, b, c, d) { a } [1, 2].filter(Fn(\"f\"))", ErrorKind::ErrorInFunctionCall,
                  "Function not found: f (i64, i64) (line 1, position 31)\nin call to function "
                  "'filter' (line 1, position 31)"},
        ErrorCase{"fn f() { this } f()", ErrorKind::ErrorInFunctionCall,
                  "'this' not bound (line 1, position 10)\nin call to function 'f' (line 1, "
                  "position 17)"}));

// A shared operand is named by its cell's type wherever a bool is required, so a condition
// and a logical operator report the same thing.
// A place inside a value (a character, a run of characters, a bit, a bit field, a byte) is
// written as the whole value is: through its operator, and never into a constant; the
// optimizer's level changes none of it.
TEST(Chains, PlacesInsideValuesAtEveryOptimizerLevel) {
  // A compound write reads the part, applies the operator and puts the result back, so the length
  // may change: "ab" + "Z" replaces "ab" in "abc" and gives "abZc", and "bc" - "c" leaves "b", so
  // "abcd" becomes "abd". An empty range such as 1..1 is an insertion point. In the last case the
  // low two bits of 5 are 1, so "bc" + 1 gives "bc1".
  const Case cases[] = {
      {"let s = \"abc\"; s[0..2] += \"Z\"; s", "\"abZc\""},
      {"let s = \"abc\"; s[0..2] += 'Z'; s", "\"abZc\""},
      {"let s = \"abcd\"; s[1..=2] -= \"c\"; s", "\"abd\""},
      {"let s = \"abcd\"; s[1..=2] -= \"Z\"; s", "\"abcd\""},
      {"let s = \"abc\"; s[1..] += 1; s", "\"abc1\""},
      {"let s = \"abc\"; s[0..2] = \"XY\"; s", "\"XYc\""},
      {"let s = \"abc\"; s[1..1] += \"Z\"; s", "\"aZbc\""},
      {"let x = 5; x[1] = true; x", "7"},
      {"let b = blob(2); b[0] += 3; b[0]", "3"},
      {"const b = blob(2); b[0] = 3; b", "error: Cannot modify constant b (line 1, position 20)"},
      {"const b = blob(2); b[1] += 3; b", "error: Cannot modify constant b (line 1, position 20)"},
      {"const x = 5; x[1] = true; x", "error: Cannot modify constant x (line 1, position 14)"},
      {"const x = 5; x[0..2] = 1; x", "error: Cannot modify constant x (line 1, position 14)"},
      {"const x = 5; x[4..6] += 1; x", "error: Cannot modify constant x (line 1, position 14)"},
      {"const s = \"abc\"; s[0] = 'x'; s", "error: Cannot modify constant s (line 1, position 18)"},
      {"const s = \"abc\"; s[0..2] += \"Z\"; s",
       "error: Cannot modify constant s (line 1, position 18)"},
      {"const m = #{a: \"xy\"}; m.a[0] = 'Q'; m",
       "error: Cannot modify constant m (line 1, position 23)"},
      {"const a = [5]; a[0][1] = true; a", "error: Cannot modify constant a (line 1, position 16)"},
      {"const m = #{b: blob(1)}; m.b[0] = 1; m",
       "error: Cannot modify constant m (line 1, position 26)"},
      {"fn f(s) { s[0..2] += \"Z\"; s } f(\"abc\")", "\"abZc\""},
      {"fn f() { const x = 5; x[0] = false; x } f()",
       "error: Cannot modify constant x (line 1, position 23)\nin call to function 'f' (line 1, "
       "position 41)"},
      // Reading through a constant stays allowed.
      {"const s = \"abc\"; const x = 5; s[1..] + x[0..2]", "\"bc1\""},
  };
  // Every script runs at each level with the same expectation. A constant that the optimizer
  // folded into its value would lose its name, and the message could no longer say which constant
  // was written.
  for (int level = 0; level <= 2; ++level)
    for (const Case &c : cases) {
      // A new engine for every run, so that no setting or state carries over from one level or
      // script to the next.
      Engine engine;
      engine.optimizer_level = static_cast<std::uint8_t>(level);
      // For a failing script, run gives "error: " and the message, so values and errors fit in one
      // table.
      EXPECT_EQ(run(c.script, engine), c.expected) << c.script << " at level " << level;
    }
}

TEST(Conditions, ASharedNonBoolIsNamedByItsCellType) {
  // One script for each place that requires a bool: an if condition, the right side of && and of
  // ||, and a while condition. The left sides are chosen so that x is really evaluated.
  for (const char *script :
       {"if x { 1 }", "let t = true; t && x", "let f = false; f || x", "while x { }"}) {
    Engine engine;
    Scope scope;
    // Puts a shared cell straight into the scope, so no closure is needed to make x shared.
    scope.push("x", Dynamic::make_shared(Dynamic::from_int(1)));
    auto r = engine.eval(script, &scope);
    ASSERT_FALSE(r.has_value()) << script;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorMismatchDataType) << script;
    const std::string message = fmt_eval_error(*r.error());
    // Searches for a part of the message, because the position differs from script to script.
    EXPECT_NE(message.find("SharedCell (expecting bool)"), std::string::npos)
        << script << ": " << message;
  }
  Engine engine;
  Scope scope;
  // The counterpart: a shared value that does hold a bool is read through its cell and accepted.
  scope.push("x", Dynamic::make_shared(Dynamic::from_bool(true)));
  // The left side is true, so the unknown name on the right is not looked up. If it were, the run
  // would fail with a variable error.
  auto r = engine.eval("(x && !false) || nosuch", &scope);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->as_bool());
}

TEST(Limits, OperationsLimitStopsRunawayLoops) {
  // Loops with an empty body are included on purpose of the count: each round has to cost
  // something even when it runs no statement, or such a loop would go on forever.
  for (const char *script : {"loop {}", "while true { }", "let n = 0; loop { n += 1 }",
                             "do { continue } while true", "fn f() { f() } loop { }"}) {
    Engine engine;
    engine.limits.operations_limit = 1000;
    auto r = engine.eval(script);
    ASSERT_FALSE(r.has_value()) << script;
    // The kind is checked directly, without unwrapping, because the loops run at the top level and
    // not inside a function call.
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorTooManyOperations) << script;
  }
}

TEST(Limits, OperationsAreNotCaughtByTry) {
  Engine engine;
  engine.limits.operations_limit = 200;
  // If the handler could catch this error, the script would end normally with -1. A script could
  // then outlast its budget by wrapping its work in try.
  auto r = engine.eval("let n = 0; try { loop { n += 1 } } catch { n = -1 } n");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error()->kind, ErrorKind::ErrorTooManyOperations);
}

TEST(Limits, OneOperationsBudgetCoversCallbacks) {
  // Callbacks from native code share the run's count instead of starting afresh.
  Engine engine;
  // One call's 100 rounds fit inside 5000, but 200 calls make 20,000 rounds. The run therefore
  // fails only if the calls add to one count.
  engine.limits.operations_limit = 5000;
  auto r = engine.eval("let f = |x| { let i = 0; while i < 100 { i += 1 } x }; "
                       "let n = 0; while n < 200 { to_string(n); f.call(n); n += 1 }");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error()->kind, ErrorKind::ErrorTooManyOperations);
  // The same through a package function's callbacks: 50 calls of about 60 operations each go
  // over a budget that each one alone stays well inside.
  for (const char *script :
       {"let a = []; for i in 0..50 { a.push(i) } "
        "a.map(|x| { let i = 0; while i < 20 { i += 1 } x }).len()",
        "fn slow(x) { let i = 0; while i < 20 { i += 1 } x } let a = []; for i in 0..50 { "
        "a.push(i) } a.filter(Fn(\"slow\")).len()"}) {
    Engine small;
    // The first script passes a closure and the second a function by name; both have to draw on
    // the same budget of 1000.
    small.limits.operations_limit = 1000;
    auto s = small.eval(script);
    ASSERT_FALSE(s.has_value()) << script;
    // A callback called by name fails inside the package function.
    const EvalError *e = s.error().get();
    // Walks through the call wrappers to the error that started it. The pointer refers to errors
    // owned by s, so s has to stay alive while e is used. The loop also stops at a wrapper without
    // an inner error.
    while (e->kind == ErrorKind::ErrorInFunctionCall && e->inner)
      e = e->inner.get();
    EXPECT_EQ(e->kind, ErrorKind::ErrorTooManyOperations) << script;
    Engine large;
    // The same script has to finish with a larger budget. This shows that the failure above came
    // from the limit and not from a mistake in the script.
    large.limits.operations_limit = 100000;
    EXPECT_TRUE(large.eval(script).has_value()) << script;
  }
}

// A chain counts one operation per link and one per element taken; a single link with
// nothing to work out (a property, a method without arguments, a literal index) counts none
// for its link. Each script runs within its count and fails one below it.
TEST(Limits, ChainsCountTheirLinksAndElements) {
  // The count is the exact number of operations for the whole script, including the let statements
  // before the chain.
  struct C {
    const char *script;
    std::uint64_t operations;
  };
  // Compare rows to see the price of a step: a[i] costs 4 more than a[0], for the extra let
  // statement, the reading of i and a link that now counts. A second property takes m.x from 6 to
  // 9, which includes the larger map literal.
  for (const C &c : {
           C{"let a = [1]; a", 5},
           C{"let a = [1]; a[0]", 7},
           C{"let a = [1]; let i = 0; a[i]", 11},
           C{"let a = [[1]]; a[0][0]", 13},
           C{"let a = [1]; a[0] = 2", 7},
           C{"let m = #{x: 1}; m.x", 6},
           C{"let m = #{x: #{y: 1}}; m.x.y", 9},
           C{"let a = [1]; a.len()", 7},
           C{"let a = [1]; a.push(2)", 9},
       }) {
    // Trying the count and one below it pins the number from both sides: a script that cost less
    // would pass the lower limit, and one that cost more would fail the upper.
    for (std::uint64_t limit : {c.operations, c.operations - 1}) {
      Engine engine;
      // With the optimizer on, constant parts could be folded away before the run and the counts
      // would no longer match the script as written.
      engine.optimizer_level = 0;
      engine.limits.operations_limit = limit;
      auto r = engine.eval(c.script);
      // A script that uses exactly its limit succeeds; the error comes with the first operation
      // beyond it.
      EXPECT_EQ(r.has_value(), limit == c.operations) << c.script << " at " << limit;
    }
  }
}

TEST(Limits, CallDepth) {
  Engine engine;
  // d(95) makes 96 nested calls, from n = 95 down to n = 0, and so uses the limit exactly. d(200)
  // would need 201.
  engine.limits.call_depth_limit = 96;
  EXPECT_EQ(run("fn d(n) { if n == 0 { 0 } else { d(n - 1) } } d(95)", engine), "0");
  auto r = engine.eval("fn d(n) { if n == 0 { 0 } else { d(n - 1) } } d(200)");
  ASSERT_FALSE(r.has_value());
  // The overflow is reported as such and not wrapped in an error for each of the calls it passed
  // through.
  EXPECT_EQ(r.error()->kind, ErrorKind::ErrorStackOverflow);
}

TEST(Limits, DataSizes) {
  // A limit of 0 means no limit, so each row restrains one kind of data and leaves the others
  // free.
  struct L {
    const char *script;
    std::uint64_t strings, arrays, maps;
    const char *message_start;
  };
  // Most rows start within the limit and let the last step go over it: "ab" and "cd" make 4 bytes
  // against 3. Nested elements count too: after a[0] += [2, 3] there is 1 outer element and 3
  // inner ones, 4 against 3. Assignment, method call, interpolation and property write each
  // appear, because each can make a value grow.
  for (const L &c : {
           L{"let s = \"ab\"; s += \"cd\"", 3, 0, 0, "Length of string too large"},
           L{"let x = 1234; `${x}`", 3, 0, 0, "Length of string too large"},
           L{"let a = [1, 2]; a += 3", 0, 2, 0, "Size of array/BLOB too large"},
           L{"let a = [1, 2]; a += [3]", 0, 2, 0, "Size of array/BLOB too large"},
           L{"let a = [1, 2]; a.push(3)", 0, 2, 0, "Size of array/BLOB too large"},
           L{"let m = #{}; m.a = 1; m.b = 2", 0, 0, 1, "Size of object map too large"},
           L{"let a = [[1]]; a[0] += [2, 3]", 0, 3, 0, "Size of array/BLOB too large"},
           L{"blob(5)", 0, 4, 0, "Size of array/BLOB too large"},
           L{"let a = 'a'; a + 'b'", 1, 0, 0, "Length of string too large"},
       }) {
    Engine engine;
    engine.limits.string_size_limit = c.strings;
    engine.limits.array_size_limit = c.arrays;
    engine.limits.map_size_limit = c.maps;
    auto r = engine.eval(c.script);
    ASSERT_FALSE(r.has_value()) << c.script;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorDataTooLarge) << c.script;
    // Compares just the start, as the position follows and differs between the rows.
    EXPECT_TRUE(fmt_eval_error(*r.error()).starts_with(c.message_start)) << c.script;
  }
}

// Literals are measured as they are built: the error names the part (from its brace), element
// or value that went over, and nested arrays count every element they hold.
TEST(Limits, LiteralsStopAtThePartThatWentOver) {
  struct L {
    const char *script;
    std::uint64_t strings, arrays, maps;
    const char *expected; // the error's position, or the value's debug text
  };
  // "a" and "bc" fill the limit of 3, so the error falls on ${t}, whose brace is at column 35. The
  // array [a, b] counts 2 elements and 2 more in each, 6 in all: a limit of 6 passes, and 5 fails
  // at b, column 37. The map holds x and the inner q, 2 against 1.
  for (const L &c : {
           L{"let s = \"bc\"; let t = \"d\"; `a${s}${t}`", 3, 0, 0, "1:35"},
           L{"let a = [1, 2]; let b = [3, 4]; [a, b]", 0, 5, 0, "1:37"},
           L{"let a = [1, 2]; let b = [3, 4]; [a, b]", 0, 6, 0, "[[1, 2], [3, 4]]"},
           L{"let b = #{q: 1}; #{x: b}", 0, 0, 1, "1:23"},
       }) {
    Engine engine;
    engine.limits.string_size_limit = c.strings;
    engine.limits.array_size_limit = c.arrays;
    engine.limits.map_size_limit = c.maps;
    // Keeps the literals from being worked out ahead of the run, so the error arises while they
    // are built.
    engine.optimizer_level = 0;
    auto r = engine.eval(c.script);
    // Both outcomes are compared with the same field. A row that should fail but succeeds is still
    // caught, because its debug text doesn't match a position.
    if (!r.has_value()) {
      EXPECT_EQ(r.error()->kind, ErrorKind::ErrorDataTooLarge) << c.script;
      EXPECT_EQ(std::to_string(r.error()->pos.line) + ":" + std::to_string(r.error()->pos.column),
                c.expected)
          << c.script;
    } else {
      EXPECT_EQ(debug_text(*r), c.expected) << c.script;
    }
  }
}

// A push measures only what it adds to the array's last measure: the totals must stay those of
// a full walk whatever changed the array, its elements or its address in between.
TEST(Limits, PushesAreMeasuredWithEverythingTheArrayHolds) {
  // The result is the beginning of what run gives, which lets one field hold either a value or an
  // error message.
  struct L {
    const char *script;
    std::uint64_t strings, arrays;
    const char *result;
  };
  const char *too_many = "error: Size of array/BLOB too large";
  const char *too_long = "error: Length of string too large";
  // Most scripts appear twice, at their exact total and one below. The texts "0" to "19" have 10 *
  // 1 + 10 * 2 = 30 bytes. "ab" grows to "abcdef", 6 bytes against 5, and the next push must
  // notice it. In the last script the second round holds 3 outer and 4 inner elements, and the
  // push makes 8.
  for (const L &c : {
           L{"let a = []; for i in 0..100 { a.push(i) } a.len", 0, 100, "100"},
           L{"let a = []; for i in 0..100 { a.push(i) } a.len", 0, 99, too_many},
           L{"let a = []; for i in 0..20 { a.push(`${i}`) } a.len", 30, 0, "20"},
           L{"let a = []; for i in 0..20 { a.push(`${i}`) } a.len", 29, 0, too_long},
           // The nested array grows between two pushes onto the outer one: 3 + 5 items.
           L{"let m = [[]]; m.push(1); for i in 0..5 { m[0].push(i) } m.push(2); m.len", 0, 8, "3"},
           L{"let m = [[]]; m.push(1); for i in 0..5 { m[0].push(i) } m.push(2); m.len", 0, 7,
             too_many},
           L{"let a = [\"ab\"]; a.push(1); a[0] += \"cdef\"; a.push(2); a.len", 5, 0, too_long},
           // Each round's array may take the address of the one before, holding more.
           L{"for n in [1, 4] { let a = if n == 1 { [[1], 1] } else { [[1, 1, 1, 1], 1, 1] }; "
             "a.push(1) }",
             0, 8, "()"},
           L{"for n in [1, 4] { let a = if n == 1 { [[1], 1] } else { [[1, 1, 1, 1], 1, 1] }; "
             "a.push(1) }",
             0, 7, too_many},
       }) {
    Engine engine;
    engine.limits.string_size_limit = c.strings;
    engine.limits.array_size_limit = c.arrays;
    const std::string got = run(c.script, engine);
    // An error continues with its position, so only the beginning is compared.
    EXPECT_TRUE(got.starts_with(c.result)) << c.script << " gave " << got;
  }
}

TEST(Limits, UnboundedAllocationIsAScriptError) {
  // Without any limit set the engine's ceilings still refuse what cannot be allocated.
  for (const char *script : {"blob(9000000000000000000)", "let s = \"x\"; loop { s += s }",
                             "let a = [1]; loop { a += a }", "let a = []; loop { a.push(1) }"}) {
    // No limits are set here: the ceilings are a separate setting and apply on their own.
    Engine engine;
    // Lower ceilings keep the test quick; the defaults work the same way, only later.
    engine.ceilings = EngineCeilings{1 << 20, 1 << 16, 1 << 16};
    auto r = engine.eval(script);
    ASSERT_FALSE(r.has_value()) << script;
    // Running into a ceiling gives the same error kind as running into a limit, so the host
    // handles both alike. The loops in these scripts have no other way to end; doubling reaches
    // the ceiling in few rounds, while push gets there one element at a time.
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorDataTooLarge) << script;
  }
}

TEST(Print, GoesToTheCallbackAndNeverFailsWithout) {
  Engine engine;
  std::string printed;
  // The callback holds a reference to printed, so that string has to outlive every run that may
  // print.
  engine.on_print = [&](std::string_view t) { printed += std::string(t) + "\n"; };
  EXPECT_EQ(run("print(\"hi\"); print(42); print([1, \"a\"]); print()", engine), "()");
  // A string on its own prints without quotes, but inside an array it appears in debug form. A
  // print without arguments still calls the callback, with an empty text, which gives the blank
  // line at the end.
  EXPECT_EQ(printed, "hi\n42\n[1, \"a\"]\n\n");
  // Without a callback the text is dropped and the script goes on to its next statement.
  engine.on_print = nullptr;
  EXPECT_EQ(run("print(\"nowhere\"); 1", engine), "1");
  // The default writes to standard output; an empty text has no bytes to hand it.
  Engine plain;
  // Capturing has to start before the run and ends with the call that fetches the text.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run("print(\"\"); print(()); 2", plain), "2");
  // The empty string and () both print as an empty text, each followed by a newline.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n");
}

TEST(Debug, WritesSourceAndPosition) {
  Engine engine;
  std::string seen;
  // The callback gets the text, the source and the position; the source is left unnamed because
  // this test doesn't use it.
  engine.on_debug = [&](std::string_view t, std::string_view, Position p) {
    seen = std::string(t) + " @ " + fmt_debug_position(p);
  };
  run("debug(\"x\")", engine);
  // Unlike print, debug gives the quoted form. The position is that of the call, at the start of
  // the script.
  EXPECT_EQ(seen, "\"x\" @ 1:1");
}

TEST(Scope, TopLevelVariablesStayInTheHostScope) {
  Engine engine;
  Scope scope;
  // The host puts base in the scope before the run, and the script reads it like a variable of its
  // own: 40 + 2 = 42.
  scope.push_constant("base", Dynamic::from_int(40));
  auto r = engine.eval("let answer = base + 2; answer", &scope);
  ASSERT_TRUE(r.has_value());
  // The variable made by the script is still in the scope after the run. The check for null has to
  // stop the test, since the next line dereferences the pointer.
  ASSERT_NE(scope.get("answer"), nullptr);
  EXPECT_EQ(scope.get("answer")->as_int(), 42);
  // A second run with the same scope still finds base, and still as a constant.
  auto w = engine.eval("base = 1", &scope);
  ASSERT_FALSE(w.has_value());
  EXPECT_EQ(w.error()->kind, ErrorKind::ErrorAssignmentToConstant);
}

TEST(Scope, FunctionsDoNotSeeTheCallersVariables) {
  // The first 28 characters are exactly "error: Variable not found: x"; the position and the line
  // about the call are cut off.
  EXPECT_EQ(run("let x = 1; fn f() { x } f()").substr(0, 28), "error: Variable not found: x");
}

TEST(Cycles, ASelfContainingClosureCanBePrintedAndWrittenAsJson) {
  Engine engine;
  std::string printed;
  engine.on_print = [&](std::string_view t) { printed = t; };
  // The closure captures f, the variable that holds the closure, so following its environment
  // leads back to itself. Printing, debugging and writing JSON each have to stop at some point
  // instead of recursing until the stack runs out.
  auto r = engine.eval("let f = 0; f = || f; print(f); debug(f); let m = #{f: f}; m.to_json()");
  ASSERT_TRUE(r.has_value()) << fmt_eval_error(*r.error());
  EXPECT_TRUE(r->is_string());
  // Checks just that a null appears in the text, and leaves the rest of the output open.
  EXPECT_NE(r->as_string().view().find("null"), std::string_view::npos) << r->as_string().view();
}

TEST(Floats, NaNEqualsNothing) {
  // NaN is unequal even to itself, so != is the one comparison here that holds.
  EXPECT_EQ(run("let n = 0.0 / 0.0; [n == 0.0, n != 0.0, n == n, n <= 0.0, n >= 0.0]"),
            "[false, true, false, false, false]");
  // Equality near zero is tolerant too: a difference of 1e-300 counts as none. NaN therefore has
  // to fail under this tolerant comparison as well, not just under an exact one.
  EXPECT_EQ(run("0.0 == 1e-300"), "true");
}

TEST(DoWhile, ContinueStillEvaluatesTheCondition) {
  // continue goes on to the condition, not back to the top of the body. Otherwise n < 5 would
  // never be tested and the loop would not end at 5.
  EXPECT_EQ(run("let n = 0; do { n += 1; continue; } while n < 5; n"), "5");
}

} // namespace
} // namespace scrivel
