/*
 * Checks the values that scripts can loop over: stepped ranges, plain ranges, bits of integers,
 * characters of texts and bytes of blobs. Most behaviour is covered by script cases that collect
 * the loop variable into an array and compare its debug text, or expect an error. The tests at the
 * end build an Engine and Scope themselves, because they need host values that a script literal
 * does not give, or a reduced set of base modules. In those, values are pushed into the scope
 * first and then reached by name from the evaluated script.
 */
#include "scrivel/api/engine.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/iter_types.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/display.h"
#include "scrivel/types/scope.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class IterPackage : public ::testing::TestWithParam<Case> {};

TEST_P(IterPackage, GivesItsResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // An expected text that starts with "error: " is matched as a prefix, so a case may give just
  // the beginning of the message, and a bare "error: " accepts any failure. Other results must
  // match in full.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// The end is left out, and a step that points away from it gives an empty loop. A zero step is
// refused even when start equals end. Near the integer limits the loop stops instead of wrapping:
// from 9223372036854775800 by 5 it gives ...800 and ...805, as the next sum would not fit. Floats
// add up step by step, so ten additions of 0.1 reach 0.9999999999999999, still below 1.0, and make
// an eleventh value. At 1e20 adding 1.0 changes nothing, so that step counts as zero.
INSTANTIATE_TEST_SUITE_P(
    StepRanges, IterPackage,
    ::testing::Values(
        Case{"let out = []; for x in range(0, 10, 3) { out.push(x) } out", "[0, 3, 6, 9]"},
        Case{"let out = []; for x in range(10, 0, -3) { out.push(x) } out", "[10, 7, 4, 1]"},
        Case{"let out = []; for x in range(0, 10, -1) { out.push(x) } out", "[]"},
        Case{"let out = []; for x in range(10, 0, 1) { out.push(x) } out", "[]"},
        Case{"let out = []; for x in range(5, 5, 1) { out.push(x) } out", "[]"},
        Case{"range(0, 10, 0)", "error: step value cannot be zero"},
        Case{"range(5, 5, 0)", "error: step value cannot be zero"},
        Case{"let out = []; for x in range(9223372036854775800, 9223372036854775807, 5) { "
             "out.push(x) } out",
             "[9223372036854775800, 9223372036854775805]"},
        Case{"let out = []; for x in range(9223372036854775806, 9223372036854775807, 5) { "
             "out.push(x) } out",
             "[9223372036854775806]"},
        Case{"let out = []; for x in range(-9223372036854775807, -9223372036854775808, -5) { "
             "out.push(x) } out",
             "[-9223372036854775807]"},
        Case{"let out = []; for x in range(9223372036854775805, 9223372036854775807, 1) { "
             "out.push(x) } out",
             "[9223372036854775805, 9223372036854775806]"},
        Case{"let n = 0; let last = 0.0; for x in range(0.0, 1.0, 0.1) { n += 1; last = x } "
             "[n, last]",
             "[11, 0.9999999999999999]"},
        Case{"range(1e20, 2e20, 1.0)", "error: step value cannot be zero"},
        Case{"let out = []; for x in range(0.0, parse_float(\"nan\"), 1.0) { out.push(x) } out",
             "[]"},
        Case{"let out = []; for x in range(0..10, 4) { out.push(x) } out", "[0, 4, 8]"},
        Case{"let out = []; for x in range(2, 5) { out.push(x) } out", "[2, 3, 4]"},
        Case{
            "let r = range(0, 3, 1); let a = []; for x in r { a.push(x) } for x in r { a.push(x) } "
            "a",
            "[0, 1, 2, 0, 1, 2]"},
        Case{"range(1, 10, 2.0)", "error: Function not found"},
        Case{"range(1..=9, 2)", "error: Function not found"},
        Case{"range(0.0, 1.0)", "error: Function not found"}));

// Equal bounds are empty for an exclusive range but hold one value for an inclusive one: 3..3 has
// nothing, 3..=3 has 3. On a constant the properties can be read, while the method call
// contains(3) is refused.
INSTANTIATE_TEST_SUITE_P(
    RangeProperties, IterPackage,
    ::testing::Values(
        Case{"[(1..5).start, (1..=5).end, (1..5).is_inclusive, (1..=5).is_inclusive, "
             "(1..5).is_exclusive]",
             "[1, 5, false, true, true]"},
        Case{"[(3..3).is_empty, (3..3).contains(3), (3..=3).is_empty, (3..=3).contains(3), "
             "(1..5).contains(5), (1..=5).contains(5), (5..=4).is_empty]",
             "[true, false, false, true, false, true, true]"},
        Case{"const R = 1..5; [R.start, R.end, R.is_empty]", "[1, 5, false]"},
        Case{"const R = 1..5; R.contains(3)",
             "error: Non-pure method 'contains' cannot be called on constant"},
        Case{"let out = []; for x in 250..=255 { out.push(x) } out",
             "[250, 251, 252, 253, 254, 255]"},
        Case{"let out = []; for x in 5..=4 { out.push(x) } out", "[]"},
        Case{"let out = []; for x in 5..=5 { out.push(x) } out", "[5]"}));

// Bits come lowest first, so 5 gives true, false, true. A negative start index counts back from
// the top, with -64 as bit 0 and -65 out of bounds, and a length past bit 63 is cut: from 60, ten
// bits become four. In a range argument a negative start means 0 instead, so bits(6, -5..3) reads
// bits 0 to 2. Texts count characters, not bytes, and are more lenient: a start beyond either end
// is clamped, not refused.
INSTANTIATE_TEST_SUITE_P(
    BitsAndChars, IterPackage,
    ::testing::Values(
        Case{"let out = []; for x in bits(5, 0, 3) { out.push(x) } out", "[true, false, true]"},
        Case{"let out = []; for x in (-1).bits(-1) { out.push(x) } out", "[true]"},
        Case{"bits(1, 64, 0)", "error: Bit-field index 64 out of bounds"},
        Case{"bits(1, -65)", "error: Bit-field index -65 out of bounds"},
        Case{"let out = []; for x in bits(1, -64, 1) { out.push(x) } out", "[true]"},
        Case{"let n = 0; for b in bits(-1, 60, 10) { n += 1 } let m = 0; "
             "for b in bits(-1, 60, -1) { m += 1 } [n, m]",
             "[4, 0]"},
        Case{"let out = []; for x in bits(6, -5..3) { out.push(x) } out", "[false, true, true]"},
        Case{"let out = []; for x in bits(4, 2..=2) { out.push(x) } out", "[true]"},
        Case{"bits(1, 64..64)", "error: Bit-field index 64 out of bounds"},
        Case{"let n = 0; for b in 7.bits { n += 1 } n", "64"},
        Case{"let out = []; for x in \"héllo\".chars(1, 3) { out.push(x) } out", "['é', 'l', 'l']"},
        Case{"let out = []; for x in chars(\"héllo\", -2) { out.push(x) } out", "['l', 'o']"},
        Case{"let out = []; for x in chars(\"héllo\", -10, 2) { out.push(x) } out", "['h', 'é']"},
        Case{"let out = []; for x in chars(\"héllo\", 10) { out.push(x) } out", "[]"},
        Case{"let out = []; for x in chars(\"héllo\", 1..=0) { out.push(x) } out", "[]"},
        Case{"let out = []; for x in chars(\"héllo\", -3..2) { out.push(x) } out", "['h', 'é']"},
        Case{"let out = []; for x in \"ab\".chars { out.push(x) } out", "['a', 'b']"},
        Case{"let out = []; for x in \"ab\" { out.push(x) } out", "['a', 'b']"},
        Case{"let s = chars(\"abc\"); let n = 0; for c in s { n += 1 } for c in s { n += 1 } n",
             "6"},
        Case{"let out = []; for b in blob(2, 1) { out.push(type_of(b)) } out", "[\"u8\", \"u8\"]"},
        Case{"for x in #{a: 1} {}", "error: "}, Case{"for x in 5 {}", "error: "}));

// No built-in makes a range of floats; a host may, and range(r, step) takes it.
TEST(IterPackageFloatRange, AHostRangeOfFloatsMakesAStepRange) {
  Engine engine;
  Scope scope;
  // The scope takes over the host object, and both later scripts reuse it under the name r.
  scope.push("r", Dynamic::from_host(std::make_unique<FloatRangeHost>(FloatRange{0.0, 1.0})));
  auto out = engine.eval("let out = []; for x in range(r, 0.25) { out.push(x) } out", &scope);
  ASSERT_TRUE(out) << fmt_eval_error(*out.error());
  // Quarters are exact in binary, so the values can be compared as text; 1.0 is the excluded end.
  EXPECT_EQ(debug_text(*out), "[0.0, 0.25, 0.5, 0.75]");
  auto zero = engine.eval("range(r, 0.0)", &scope);
  ASSERT_FALSE(zero);
  // Searched for anywhere in the message, since the formatted error may hold more than this text.
  EXPECT_NE(fmt_eval_error(*zero.error()).find("step value cannot be zero"), std::string::npos);
  // Without a step there is no next float to go to, so a direct loop over the range fails.
  EXPECT_FALSE(engine.eval("let n = 0; for x in r { n += 1 } n", &scope));
}

// A host may hand in an inclusive range that has already given its end: it loops no more,
// as its is_empty says.
TEST(IterPackageInclusiveRange, AnExhaustedRangeGivesNothing) {
  Engine engine;
  Scope scope;
  InclusiveRange done{3, 5};
  // Without this flag the bounds 3 and 5 would describe a range that still has values to give.
  done.exhausted = true;
  scope.push("r", Dynamic::from_host(std::make_unique<InclusiveRangeHost>(done)));
  auto out =
      engine.eval("let n = []; for x in r { n.push(x) } [n, r.is_empty, r.contains(5)]", &scope);
  ASSERT_TRUE(out) << fmt_eval_error(*out.error());
  // The flag outweighs the bounds in membership too: contains(5) is false although 5 is the
  // inclusive end.
  EXPECT_EQ(debug_text(*out), "[[], true, false]");
}

// The string package makes texts and character streams loopable by itself, whatever package
// registers them again later.
TEST(IterPackageStringAlone, LoopsOverTextsAndCharacterStreams) {
  auto strings = std::make_shared<ScriptModule>();
  register_string_basic(*strings);
  // Built after the registrations, so that the index covers them.
  strings->build_index();
  Engine engine;
  // Keeps just the engine's first base module and adds the string package, so the other default
  // modules cannot be what makes these loops work. The braced list is evaluated before the
  // assignment, so front() still reads the old contents.
  engine.base_modules = {engine.base_modules.front(), strings};
  Scope scope;
  scope.push("s", Dynamic::from_host(std::make_unique<CharsStreamHost>(U"xyz")));
  auto out = engine.eval("let n = 0; for c in s { n += 1 } for c in \"ab\" { n += 1 } n", &scope);
  ASSERT_TRUE(out) << fmt_eval_error(*out.error());
  // Three characters from the stream and two from the text.
  EXPECT_EQ(debug_text(*out), "5");
}

} // namespace
} // namespace scrivel
