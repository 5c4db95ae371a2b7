/*
 * Runs short scripts over numbers of fixed width, from i8 to u128 and f32, and compares the text
 * of the result or error with tables of expected text. Each table entry becomes one test, which
 * makes its own engine and hands the script to run_sized. That function fills a new scope with
 * named values, evaluates the script against it and returns one string for success and failure
 * alike. Plain literals in the scripts are i64, so the narrower operands must come from those
 * names or from arithmetic on them.
 */
#include "scrivel/api/engine.h"
#include "scrivel/types/sized_number.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace scrivel {
namespace {

// A script over variables of the sized types as the host hands them in (names below).
std::string run_sized(const std::string &script, Engine &engine) {
  // The scope is rebuilt for each script, so nothing a script declares or changes reaches the next
  // one. The tables spell out results worked from these values, so changing one here can alter
  // expectations in several tables.
  Scope scope;
  // The lowest i8 has no positive twin: 128 does not fit. That is why -a8, abs(a8) and a8 / m1
  // must each report an overflow.
  scope.push("a8", dynamic_from_sized<std::int8_t>(-128));
  scope.push("b8", dynamic_from_sized<std::int8_t>(127));
  // Chosen close to the top of u8: u + w is 252 and still fits, and u + w + w + w / w reaches
  // exactly 255 for the range cases, while w - u falls below zero and fails.
  scope.push("u", dynamic_from_sized<std::uint8_t>(250));
  scope.push("w", dynamic_from_sized<std::uint8_t>(2));
  scope.push("s16", dynamic_from_sized<std::int16_t>(-32768));
  scope.push("u16v", dynamic_from_sized<std::uint16_t>(7));
  scope.push("i32v", dynamic_from_sized<std::int32_t>(-7));
  scope.push("u32v", dynamic_from_sized<std::uint32_t>(5));
  // All 64 bits are set, so to_int(big) reads the same bits as -1 instead of failing.
  scope.push("big", dynamic_from_sized<std::uint64_t>(std::numeric_limits<std::uint64_t>::max()));
  scope.push("h", dynamic_from_sized<Int128>(-5));
  // 2 to the power 100 has only zeros in its low 64 bits, so to_int(uh) gives 0, while its
  // hexadecimal text is a 1 and 25 zeros.
  scope.push("uh", dynamic_from_sized<UInt128>(static_cast<UInt128>(1) << 100));
  scope.push("f", dynamic_from_sized<float>(1.5f));
  // This is the next f32 after 1. It prints as 1.0000001, yet 1 == g holds and 1 < g does not,
  // because comparing an integer with an f32 allows a small tolerance.
  scope.push("g", dynamic_from_sized<float>(1.0000001f));
  scope.push("nan", dynamic_from_sized<float>(std::numeric_limits<float>::quiet_NaN()));
  scope.push("m1", dynamic_from_sized<std::int8_t>(-1));
  scope.push("m2", dynamic_from_sized<std::int8_t>(-2));
  scope.push("c64", dynamic_from_sized<std::int8_t>(64));
  // Only the top bit of the u8 is set, which shows how a right shift treats a count past the
  // width: x128 >> 9 gives 1, the same as a shift by 7.
  scope.push("x128", dynamic_from_sized<std::uint8_t>(128));
  scope.push("s1", dynamic_from_sized<std::int16_t>(-1));
  scope.push("u16z", dynamic_from_sized<std::uint16_t>(0));
  scope.push("i32two", dynamic_from_sized<std::int32_t>(2));
  scope.push("u32z", dynamic_from_sized<std::uint32_t>(0));
  // Adding this zero brings an integer into f32 without otherwise changing it. 16777217 is one
  // more than 2 to the power 24 and has no exact f32, so 16777217 + fz gives 16777216.0.
  scope.push("fz", dynamic_from_sized<float>(0.0f));
  scope.push("fnz", dynamic_from_sized<float>(-0.0f));
  // Inverting zero sets all 128 bits, the largest UInt128. Shifting that right by one clears the
  // sign bit and leaves the largest Int128, so adding one128 to it must overflow.
  const UInt128 u128_top = ~static_cast<UInt128>(0);
  scope.push("i128max", dynamic_from_sized<Int128>(static_cast<Int128>(u128_top >> 1)));
  scope.push("u128max", dynamic_from_sized<UInt128>(u128_top));
  // Sized integers do not mix with i64 literals: w + 1 finds no function. Types whose cases need a
  // one therefore get their own, and a two is built as uone128 + uone128.
  scope.push("one128", dynamic_from_sized<Int128>(1));
  scope.push("uone128", dynamic_from_sized<UInt128>(1));
  scope.push("u64one", dynamic_from_sized<std::uint64_t>(1));
  scope.push("u64top", dynamic_from_sized<std::uint64_t>(std::uint64_t{1} << 63));
  scope.push("i8one", dynamic_from_sized<std::int8_t>(1));
  scope.push("u8one", dynamic_from_sized<std::uint8_t>(1));
  scope.push("i16ff", dynamic_from_sized<std::int16_t>(255));
  scope.push("i32one", dynamic_from_sized<std::int32_t>(1));
  scope.push("i32m8", dynamic_from_sized<std::int32_t>(-8));
  // Between 64 and 128 neighbouring f32 values lie 1/131072 apart, so this is exactly the first
  // one above 100. A larger step could leave the tolerance that the comparison cases rely on.
  scope.push("f100", dynamic_from_sized<float>(100.0f + 1.0f / 131072.0f));
  scope.push("finf", dynamic_from_sized<float>(std::numeric_limits<float>::infinity()));
  scope.push("f1e20", dynamic_from_sized<float>(1e20f));
  scope.push("f01", dynamic_from_sized<float>(0.1f));
  // Small enough to compare equal to the integer 0, whereas f01 is not; the pair brackets the
  // tolerance around zero.
  scope.push("f1em8", dynamic_from_sized<float>(1e-8f));
  auto r = engine.eval(script, &scope);
  // A failed evaluation becomes ordinary text with a prefix, so a table can expect an error in the
  // same field as a value.
  if (!r)
    return "error: " + fmt_eval_error(*r.error());
  return debug_text(*r);
}

using script_test::Case;

// Adds nothing to the fixture; it ties the tables below to the one test body, with a Case as the
// parameter.
class SizedNumbers : public ::testing::TestWithParam<Case> {};

TEST_P(SizedNumbers, GiveTheirResult) {
  Engine engine;
  const std::string got = run_sized(GetParam().script, engine);
  const std::string want = GetParam().expected;
  // An expected error need only be the start of the real message, so "error: Function not found"
  // also matches when details follow it. A value must match in full.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// Integer results stay in the operands' type and fail rather than widen: w ** 7 is 128 and fits
// u8, w ** 8 is 256 and does not. Shifts do not fail; bits that leave the type are lost, so w << 7
// gives 0 and c64 << 1 gives -128. A negative count shifts the other way: w << -1 is 1. In "--128"
// the first minus is the operator and the second belongs to the value.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, SizedNumbers,
    ::testing::Values(
        Case{"b8 + b8", "error: Addition overflow: 127 + 127"},
        Case{"w - u", "error: Subtraction overflow: 2 - 250"},
        Case{"[u + w, u - w, w * w, u / w, u % w, type_of(u + w)]",
             "[252, 248, 4, 125, 0, \"u8\"]"},
        Case{"u32v / u32z", "error: Division by zero: 5 / 0"},
        Case{"a8 / m1", "error: Division overflow: -128 / -1"},
        Case{"s16 % s1", "error: Modulo division by zero or overflow: -32768 % -1"},
        Case{"u16v % u16z", "error: Modulo division by zero or overflow: 7 % 0"},
        Case{"i32v % i32two", "-1"}, Case{"w ** 8", "error: Exponential overflow: 2 ** 8"},
        Case{"[w ** 7, m2 ** 7, w ** 0, u32z ** 0]", "[128, -128, 1, 1]"},
        Case{"i32v ** -1", "error: Integer raised to a negative power: -7 ** -1"},
        Case{"big ** 4294967296",
             "error: Exponential overflow: 18446744073709551615 ** 4294967296"},
        Case{"[w << 7, w << 8, w << -1, x128 >> 9, a8 >> 200, x128 >> -1, c64 << 1]",
             "[0, 0, 1, 1, -1, 0, -128]"},
        Case{"[h * h, uh / uh, sign(h), -h, abs(h), h.is_odd, h.is_even, h.is_zero]",
             "[25, 1, -1, 5, 5, true, false, false]"},
        Case{"-a8", "error: Negation overflow: --128"},
        Case{"abs(a8)", "error: Negation overflow: --128"},
        Case{"-9223372036854775807 - 1 == -(9223372036854775807) - 1", "true"},
        Case{"abs(-9223372036854775807 - 1)", "error: Negation overflow: --9223372036854775808"},
        Case{"[sign(-5), abs(-5), -(-5), is_odd(-3), is_even(4), (0).is_zero, 4.is_even]",
             "[-1, 5, 5, true, true, true, true]"},
        Case{"[sign(-2.5), abs(-2.5), sign(0.0), (0.0).is_zero, sign(fnz), fnz.is_zero]",
             "[-1, 2.5, 0, true, 0, true]"},
        Case{"sign(parse_float(\"nan\"))", "error: Sign of NaN is undefined"},
        Case{"sign(nan)", "error: Sign of NaN is undefined"},
        Case{"[f + f, f * 2, 3 - f, f / 0, f % f, f ** 2, f ** f, -f, abs(-f), sign(-f)]",
             "[3.0, 3.0, 1.5, inf, 0.0, 2.25, 1.8371173, -1.5, 1.5, -1]"},
        Case{"f ** 3000000000", "error: Number raised to too large an index: 1.5 ** 3000000000"},
        Case{"f ** -4294967296", "0.0"}, Case{"16777217 + fz", "16777216.0"},
        Case{"w + 1", "error: Function not found"}, Case{"u.is_odd == is_odd(u)", "true"}));

// Limits of the widest types, the f32 form inside messages, and shifts by huge amounts.
INSTANTIATE_TEST_SUITE_P(
    Limits, SizedNumbers,
    ::testing::Values(
        Case{"i128max + one128",
             "error: Addition overflow: 170141183460469231731687303715884105727 + 1"},
        Case{"u128max * (uone128 + uone128)",
             "error: Multiplication overflow: 340282366920938463463374607431768211455 * 2"},
        Case{"f1e20 ** 2147483648",
             "error: Number raised to too large an index: 100000000000000000000 ** 2147483648"},
        Case{"f01 ** 2147483648", "error: Number raised to too large an index: 0.1 ** 2147483648"},
        Case{"finf ** 2147483648", "error: Number raised to too large an index: inf ** 2147483648"},
        Case{"[(u64one + u64one) ** 63, u8one ** 4294967295, sign(-i128max - one128)]",
             "[9223372036854775808, 1, -1]"},
        Case{"[u64top >> 1000, u64one << 9223372036854775807, "
             "u64top >> (-9223372036854775807 - 1), one128 << 127, uone128 << 128]",
             "[1, 0, 0, -170141183460469231731687303715884105728, 0]"},
        Case{"[i8one << 7, a8 << -100, m1 >> 1, i32m8 << -1, i32one << -1, i32one >> -31, "
             "i32one >> -32]",
             "[-128, -1, -1, -4, 0, -2147483648, 0]"},
        Case{"[s1 & i16ff, a8 ^ b8, a8 | i8one, max(m1, i8one), min(m1, i8one)]",
             "[255, -1, -127, 1, -1]"}));

// When an integer meets an f32 in max or min, the result is a float even if the integer wins:
// max(3, 2.5) is 3.0, while max(1, 2) stays 2.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, SizedNumbers,
    ::testing::Values(
        Case{"[u > w, a8 < b8, big > big - big, max(a8, b8), min(u, w), big == big, u != u]",
             "[true, true, true, 127, 2, true, false]"},
        Case{"[1 == g, 1 < g, 1 <= g, 16777217 == fz + 16777216]", "[true, false, true, true]"},
        Case{"[5 == nan, 5 != nan, 5 < nan, 5 >= nan, 0 == nan, 0 != nan, 0 <= nan]",
             "[false, false, false, false, true, false, true]"},
        Case{"[nan != nan, nan == nan, f < g * 2, f >= f]", "[true, false, true, true]"},
        // One f32 step above 100 is within the tolerance; an infinity is within none.
        Case{"[f100 == 100, f100 >= 100, f100 <= 100, f100 > 100, f100 < 100, 100 != f100]",
             "[true, true, true, false, false, false]"},
        Case{"[finf == 5, finf != 5, finf > 5, finf >= 5, finf < 5, 5 <= finf]",
             "[false, false, false, false, false, false]"},
        Case{"[f1em8 == 0, f01 == 0, 0 == f1em8]", "[true, false, true]"},
        Case{"[max(nan, f), max(3, 2.5), min(f, 2.0), max(2, f), max(1, 2), min(1, 2), "
             "max(1.5, 2.5), min(2, 1.5)]",
             "[1.5, 3.0, 1.5, 2.0, 2, 1, 2.5, 1.5]"},
        // A failed test gives the second operand, two equal ones give the first.
        Case{"[max(f, nan), min(f, nan), max(fnz, fz), min(fz, fnz)]", "[NaN, NaN, -0.0, 0.0]"},
        Case{"[!true, !false]", "[false, true]"}));

// Bounds and step must share one type, so they are computed from sized variables; range(m2, w)
// mixes i8 with u8 and finds no function. With end 255 and step 3 the loop gives 250 and 253, and
// the next value, 256, would not fit u8. With step 10 only 250 remains. From -2 by 64 the values
// are -2 and 62, since 126 lies past the end at 64.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SizedNumbers,
    ::testing::Values(
        Case{"let out = []; for x in range(w, w * w + w) { out.push(x) } "
             "[out, type_of(out[0])]",
             "[[2, 3, 4, 5], \"u8\"]"},
        // The last value before the end stays even when the step after it leaves the type.
        Case{"let out = []; for x in range(u, u + w + w + w / w, w + w / w) { out.push(x) } out",
             "[250, 253]"},
        Case{"let out = []; for x in range(u, u + w + w + w / w, w * w * w + w) { out.push(x) } "
             "out",
             "[250]"},
        Case{"range(w, u, w - w)", "error: step value cannot be zero"},
        Case{"let out = []; for x in range(m2, c64, c64) { out.push(x) } out", "[-2, 62]"},
        Case{"let out = []; for x in range(range(m2, c64), c64) { out.push(x) } out", "[-2, 62]"},
        Case{"let out = []; for x in range(w, u) { out.push(x) } out.len", "248"},
        Case{"range(m2, w)", "error: Function not found"}));

// Hexadecimal text shows a negative number's two's complement at its own width: a8 gives 80, and
// h, being -5 in 128 bits, gives 31 f digits and a b. to_int keeps the low bits of a wide integer
// but refuses a float beyond i64. It drops the fraction, so 1.5 gives 1 and -0.1 gives 0, and it
// turns nan into 0.
INSTANTIATE_TEST_SUITE_P(
    TextAndConversions, SizedNumbers,
    ::testing::Values(
        Case{"[a8.to_hex(), big.to_hex(), u.to_binary(), u16v.to_octal(), h.to_hex()]",
             "[\"80\", \"ffffffffffffffff\", \"11111010\", \"7\", "
             "\"fffffffffffffffffffffffffffffffb\"]"},
        Case{"[uh.to_hex(), `${uh}`, `${h}`, `${f}`, to_debug(f), to_string(g)]",
             "[\"10000000000000000000000000\", \"1267650600228229401496703205376\", \"-5\", "
             "\"1.5\", \"1.5\", \"1.0000001\"]"},
        Case{"[to_int(big), to_int(a8), to_int(uh), to_int(h), to_int(f), to_float(f), "
             "to_float(u)]",
             "[-1, -128, 0, -5, 1, 1.5, 250.0]"},
        Case{"to_int(f1e20)", "error: Integer overflow: to_int(100000000000000000000)"},
        Case{"to_int(-finf)", "error: Integer overflow: to_int(-inf)"},
        Case{"[to_int(nan), to_int(f100), to_int(-f01)]", "[0, 100, 0]"}));

} // namespace
} // namespace scrivel
