/*
 * Checks number parsing, math functions and timestamps from script, first by tables of scripts
 * with expected texts, then by two loops over generated numbers. The loops compare the engine with
 * an independent reference: std::to_chars for the digits of a float, the compiler's overflow
 * builtins for integer arithmetic. Both use a fixed seed, so a failing value comes up again on the
 * next run. They also share one engine across their scripts, while the table rows call `run` with
 * the script alone.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class MathTimePackages : public ::testing::TestWithParam<Case> {};

TEST_P(MathTimePackages, GiveTheirResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // Error rows give the start of the message; other rows must match in full.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// Blanks around a number are skipped, but the message quotes the text as given, as the row with a
// single blank shows. The radix goes from 2 to 36: "Zz" in 36 is 35 * 36 + 35 = 1295. A prefix
// such as 0x is not read. The lowest 64-bit integer parses although its digits without the sign
// would be too large. A float out of range is no error: it becomes infinity or zero.
INSTANTIATE_TEST_SUITE_P(
    Parsing, MathTimePackages,
    ::testing::Values(
        Case{"[parse_int(\" 42 \"), parse_int(\"+7\"), parse_int(\"-12\"), parse_int(\"ff\", 16), "
             "parse_int(\"Zz\", 36), parse_int(\"-9223372036854775808\")]",
             "[42, 7, -12, 255, 1295, -9223372036854775808]"},
        Case{"parse_int(\"0x1F\")",
             "error: Error parsing integer number '0x1F': invalid digit found in string"},
        Case{"parse_int(\"\")",
             "error: Error parsing integer number '': cannot parse integer from empty string"},
        Case{"parse_int(\" \")",
             "error: Error parsing integer number ' ': cannot parse integer from empty string"},
        Case{"parse_int(\"+\")",
             "error: Error parsing integer number '+': invalid digit found in string"},
        Case{"parse_int(\"9223372036854775808\")",
             "error: Error parsing integer number '9223372036854775808': number too large to fit "
             "in target type"},
        Case{"parse_int(\"-9223372036854775809\")",
             "error: Error parsing integer number '-9223372036854775809': number too small to fit "
             "in target type"},
        Case{"parse_int(\"1\", 1)", "error: Invalid radix: '1'"},
        Case{"parse_int(\"1\", 37)", "error: Invalid radix: '37'"},
        Case{"parse_int(\"12\", 2)",
             "error: Error parsing integer number '12': invalid digit found in string"},
        Case{"[parse_float(\"1e3\"), parse_float(\".5\"), parse_float(\"5.\"), "
             "parse_float(\" -2.5E-1 \"), parse_float(\"INF\"), parse_float(\"-infinity\")]",
             "[1000.0, 0.5, 5.0, -0.25, inf, -inf]"},
        Case{"parse_float(\"NaN\").is_nan", "true"},
        Case{"parse_float(\"1,5\")",
             "error: Error parsing floating-point number '1,5': invalid float literal"},
        Case{"parse_float(\"e5\")",
             "error: Error parsing floating-point number 'e5': invalid float literal"},
        Case{"parse_float(\"\")",
             "error: Error parsing floating-point number '': cannot parse float from empty "
             "string"},
        Case{"[parse_float(\"1e400\"), parse_float(\"1e-400\")]", "[inf, 0.0]"},
        // Out of range with no exponent written: the zeros decide which way.
        Case{"let z = \"\"; for i in 0..400 { z += \"0\" } "
             "[parse_float(\"0.\" + z + \"1\"), parse_float(\"-.\" + z + \"5e3\"), "
             "parse_float(\"1\" + z), parse_float(z + \"1.5\")]",
             "[0.0, -0.0, inf, 1.5]"}));

// `to_int` cuts toward zero, while `round` moves a half away from it, so -2.5 gives -3.0. 2 to the
// power 63 is one above the largest integer, yet it gives that integer, and NaN gives 0, whereas
// 1e19 is an overflow error. `log` with one argument uses base 10. Arguments outside the domain of
// `sqrt`, `acosh` and `atanh` give NaN, not an error.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MathTimePackages,
    ::testing::Values(
        Case{"[to_int(2.9), to_int(-2.9), to_int('A'), to_int(7), to_float(3), to_float(2.5)]",
             "[2, -2, 65, 7, 3.0, 2.5]"},
        Case{"to_int(1e19)", "error: Integer overflow: to_int(10000000000000000000)"},
        // The shortest digits, not the exact value's (99999999999999991611392).
        Case{"to_int(-1e23)", "error: Integer overflow: to_int(-100000000000000000000000)"},
        Case{"[to_int(9223372036854775808.0), to_int(parse_float(\"nan\"))]",
             "[9223372036854775807, 0]"},
        Case{"[2.5.round, (-2.5).round(), (-1.25).fraction, 2.7.floor, 2.1.ceiling, (-2.7).int]",
             "[3.0, -3.0, -0.25, 2.0, 3.0, -2.0]"},
        Case{"[log(8.0, 2.0), log(100.0), ln(E()), sqrt(16.0), exp(0.0)]",
             "[3.0, 2.0, 1.0, 4.0, 1.0]"},
        Case{"[to_degrees(PI()), to_radians(180.0) == PI(), atan(1.0, 1.0) * 4.0 == PI()]",
             "[180.0, true, true]"},
        Case{"[hypot(3.0, 4.0), sin(0.0), cos(0.0), (1.0 / 0.0).is_infinite, 1.0.is_finite]",
             "[5.0, 0.0, 1.0, true, true]"},
        Case{"sqrt(-1.0).is_nan", "true"},
        // asinh and acosh stay finite at the top of the range and exact just above 1; atanh is
        // 0.5 * log1p(2x / (1 - x)), which differs from the C library's in the last digit here.
        Case{"[asinh(1e308), asinh(-1e308), acosh(1e308), acosh(1.000103409520857), "
             "atanh(-0.2844961243139815), atanh(0.5), atanh(1.0), atanh(-1.0), asinh(-0.0)]",
             "[709.889355822726, -709.889355822726, 709.889355822726, 0.014381080533206051, "
             "-0.29256739176974944, 0.5493061443340548, inf, -inf, -0.0]"},
        Case{"[acosh(0.5).is_nan, atanh(2.0).is_nan]", "[true, true]"},
        Case{"let n = 0; for b in blob(1, 200) { n = b.to_int() + b.to_float().to_int() } n",
             "400"}));

// The clock differs on each run, so the rows compare times derived from one another, never a
// reading itself. Float seconds are cut, not rounded, to milliseconds: 0.0015 moves by 0.001 and
// 1.2349 by 1.234. Adding NaN moves nothing, while infinity overflows. 1.0e18 seconds are 1e21
// milliseconds, more than 64 bits can count. The 60 seconds before `elapsed` keep that time in the
// future however slowly the script runs.
INSTANTIATE_TEST_SUITE_P(
    Timestamps, MathTimePackages,
    ::testing::Values(
        Case{"let t = timestamp(); let u = t + 0.0015; u - t", "0.001"},
        Case{"let t = timestamp(); let u = t + 1; [u - t, t - u, u > t, t == t, t != u]",
             "[1.0, -1.0, true, true, true]"},
        Case{"let t = timestamp(); let u = t - 2.5 + 2.5; [u == t, t + (-2.5) == t - 2.5]",
             "[true, true]"},
        Case{"let t = timestamp(); (t + parse_float(\"nan\")) == t", "true"},
        // Float seconds move by whole milliseconds, also where their count passes 64 bits.
        Case{"let t = timestamp(); [(t + 1.0e18) - t, t - (t + 1.0e18), (t + 1.2349) - t, "
             "(t + 1.0e17) - 1.0e17 == t]",
             "[1e18, -1e18, 1.234, true]"},
        Case{"timestamp() + parse_float(\"inf\")",
             "error: Integer overflow for timestamp add: inf"},
        Case{"timestamp() - 9223372036854775807",
             "error: Timestamp overflow when subtracting 9223372036854775807 second(s)"},
        Case{"timestamp() + (-9223372036854775807)",
             "error: Timestamp overflow when adding -9223372036854775807 second(s)"},
        Case{"(timestamp() + 60).elapsed", "error: Time-stamp is later than now"},
        Case{"let t = timestamp(); t += 2; t -= 1.5; t <= timestamp() + 1", "true"},
        Case{"let t = timestamp(); let e = t.elapsed; e >= 0.0", "true"},
        Case{"const T = timestamp(); T += 1", "error: Syntax error: Cannot assign to constant T"}));

// The debug text of a float has the shortest digits that read back, as std::to_chars writes
// them.
TEST(MathTimePackagesFloats, DebugTextHasTheShortestDigits) {
  std::mt19937_64 rng(7);
  Engine engine;
  for (int i = 0; i < 2000; ++i) {
    // Any 64 bits make a double, so random bits reach both signs and the whole range of exponents,
    // which random values between two bounds would hardly do.
    std::uint64_t bits = rng();
    double x;
    // Copying the bytes is the defined way to view the bits as a double; reading through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&x, &bits, sizeof x);
    // Infinities and NaN have no digits to compare. About one pattern in 2048 is dropped here.
    if (!std::isfinite(x))
      continue;
    char buf[64];
    // Called without a precision, to_chars writes the fewest digits that read back as the same
    // double; 64 bytes are ample for that.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    std::string want_digits;
    // Keeps the digits before the exponent and drops sign and point: -1.25e+30 gives "125".
    for (char c : sci.substr(0, sci.find('e')))
      if (c >= '0' && c <= '9')
        want_digits += c;
    // `to_debug` returns a string and `run` gives the debug text of that, so the number arrives
    // inside a pair of quotes.
    std::string got = run("to_debug(parse_float(\"" + sci + "\"))", engine);
    // Has to stop the test on shorter text: below, `size() - 2` would wrap around, and `substr(1)`
    // throws on an empty string.
    ASSERT_GE(got.size(), 2u);
    std::string text = got.substr(1, got.size() - 2);
    double back = 0;
    // `back` stays 0 if the text is no number, so the comparison fails for every nonzero `x`.
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, x) << text;
    std::string digits;
    bool lead = true;
    for (char c : text.substr(0, text.find('e'))) {
      if (c < '0' || c > '9')
        continue;
      // Zeros ahead of the first other digit just place the point, as in 0.00125, whose digits are
      // "125".
      if (c == '0' && lead)
        continue;
      lead = false;
      digits += c;
    }
    // A number written out in full carries filler zeros: 1e3 is shown as 1000.0, whose "10000" is
    // cut back to "1". Stopping at the wanted length keeps the loop from shortening a text that
    // has no digits to spare.
    while (digits.size() > want_digits.size() && digits.back() == '0')
      digits.pop_back();
    EXPECT_EQ(digits, want_digits) << text << " vs " << sci;
  }
}

// Integer overflow of the script integer against the compiler's checked arithmetic.
TEST(MathTimePackagesIntegers, OverflowMatchesCheckedBuiltins) {
  std::mt19937_64 rng(11);
  Engine engine;
  // 3037000500 is the smallest integer whose square passes INT64_MAX, so multiplying it by itself
  // overflows by a narrow margin.
  const std::int64_t edges[] = {0, 1, -1, 2, -2, INT64_MAX, INT64_MIN, INT64_MAX / 2, 3037000500};
  for (int i = 0; i < 300; ++i) {
    // The first 81 rounds pair each of the 9 edges with each other one: the remainder picks `a`,
    // the quotient `b`. Round 24 gives INT64_MIN and -1, whose product overflows. A new edge means
    // changing the 9s and the 81 together.
    std::int64_t a = i < 81 ? edges[i % 9] : static_cast<std::int64_t>(rng());
    // The random shift gives `b` anything from 64 bits down to one; with two full-width operands
    // nearly every product would overflow and the exact results would go untested.
    std::int64_t b = i < 81 ? edges[i / 9] : static_cast<std::int64_t>(rng() >> (rng() % 64));
    struct Op {
      const char *sym;
      // Returns true on overflow; the stored result is the exact one only when it returns false.
      bool (*f)(std::int64_t, std::int64_t, std::int64_t *);
      const char *name;
    };
    const Op ops[] = {
        {"+",
         [](std::int64_t x, std::int64_t y, std::int64_t *r) {
           return __builtin_add_overflow(x, y, r);
         },
         "Addition"},
        {"-",
         [](std::int64_t x, std::int64_t y, std::int64_t *r) {
           return __builtin_sub_overflow(x, y, r);
         },
         "Subtraction"},
        {"*",
         [](std::int64_t x, std::int64_t y, std::int64_t *r) {
           return __builtin_mul_overflow(x, y, r);
         },
         "Multiplication"},
    };
    for (const Op &op : ops) {
      std::int64_t r = 0;
      bool over = op.f(a, b, &r);
      std::string script = "let a = " + std::to_string(a) + "; let b = " + std::to_string(b) +
                           "; a " + op.sym + " b";
      // Here INT64_MIN reaches `a` through a subtraction, while `b` gets it as a literal, so both
      // ways of writing it are run.
      if (a == INT64_MIN)
        script = "let a = -9223372036854775807 - 1; let b = " + std::to_string(b) + "; a " +
                 op.sym + " b";
      std::string got = run(script, engine);
      // The message must name the right operation; what follows "overflow" is left open.
      if (over)
        EXPECT_TRUE(got.starts_with(std::string("error: ") + op.name + " overflow")) << script;
      else
        EXPECT_EQ(got, std::to_string(r)) << script;
    }
  }
}

} // namespace
} // namespace scrivel
