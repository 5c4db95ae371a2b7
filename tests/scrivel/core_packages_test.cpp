/*
 * Checks the language core, function pointer and bit-field functions by running scripts from
 * tables, all through one parameterised test. Two further tests work without a table: one walks
 * the standard module's registration order and looks up the name of every type in its signatures,
 * the other checks that an engine ceiling cuts sleep short.
 */
#include "scrivel/api/engine.h"
#include "scrivel/types/type_id_name.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// The language core, function-pointer and bit-field packages.
class CorePackages : public ::testing::TestWithParam<Case> {};

TEST_P(CorePackages, GiveTheirResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // Errors are compared by their start only, so the tables need not spell out the position that
  // follows the message.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// take returns the old value and leaves () behind. A tag must fit in 32 signed bits, and a refused
// one leaves the earlier tag, here 0, in place. exit ends the whole script with its value, even
// from a closure that map is calling. parse_json accepts an object at the top level but not an
// array, and turns null into ().
INSTANTIATE_TEST_SUITE_P(
    LanguageCore, CorePackages,
    ::testing::Values(
        Case{"let x = 5; let y = take(x); [x, y]", "[(), 5]"},
        Case{"let x = [1]; let y = x.take(); [x, y]", "[(), [1]]"},
        Case{"const X = 5; X.take()", "error: Non-pure method 'take' cannot be called on constant"},
        // Called by name, a constant goes in as a copy: the constant keeps its value.
        Case{"const X = [5]; let y = take(X); [X, y]", "[[5], [5]]"},
        // A function pointer's debug text by name is its name alone, curried values or not.
        Case{"let f = Fn(\"abs\").curry(1); [f.to_debug(), to_debug([f])]",
             "[\"Fn(abs)\", \"[Fn(abs)]\"]"},
        Case{"let x = 1; x.tag = 2147483647; [x.tag, x.tag(), tag(x)]",
             "[2147483647, 2147483647, 2147483647]"},
        Case{"let x = 1; x.set_tag(-2147483648); x.tag", "-2147483648"},
        Case{"let x = 1; x.tag = 2147483648",
             "error: 2147483648 is too large to fit into a tag (must be between -2147483648 and "
             "2147483647)"},
        Case{"let x = 1; x.set_tag(-2147483649)",
             "error: -2147483649 is too small to fit into a tag (must be between -2147483648 and "
             "2147483647)"},
        Case{"let x = 1; try { x.tag = 2147483648 } catch {} x.tag", "0"},
        Case{"let x = 1; let f = || x; x.tag = 7; x.tag", "7"},
        // A value a closure captured prints as itself, not as its shared cell.
        Case{"let x = 42; let f = || x; [to_string(x), x.to_debug(), `${x}`]",
             "[\"42\", \"42\", \"42\"]"},
        Case{"exit(42); 1", "42"}, Case{"exit(); 1", "()"},
        Case{"[1, 2].map(|v| if v == 2 { exit(\"out\") } else { v })", "\"out\""},
        Case{"sleep(0); sleep(-1); sleep(0.0); sleep(-0.5); 1", "1"},
        Case{"parse_json(\"{\\\"a\\\": [1, null, true], \\\"b\\\": {\\\"c\\\": 2.5}}\")",
             "#{\"a\": [1, (), true], \"b\": #{\"c\": 2.5}}"},
        Case{"parse_json(\"[1]\")", "error: Output type incorrect"},
        Case{"fn f(a) { a } get_fn_metadata_list(\"f\", -1)", "[]"},
        Case{"fn f(a) { a } get_fn_metadata_list(\"f\", 1).len()", "1"}));

// A closure gets a generated name that starts with "anon$", while Fn("foo") keeps the name it was
// given. The name can be read as a property or through a call, but not assigned.
INSTANTIATE_TEST_SUITE_P(
    FunctionPointers, CorePackages,
    ::testing::Values(Case{"fn foo() {} let f = Fn(\"foo\"); [f.name, name(f), f.is_anonymous]",
                           "[\"foo\", \"foo\", false]"},
                      Case{"let f = |x| x; [f.is_anonymous, f.name.starts_with(\"anon$\")]",
                           "[true, true]"},
                      Case{"fn foo() {} let f = Fn(\"foo\"); f.name = \"x\"",
                           "error: No writable property 'name'"}));

// Single indices run from -64 to 63, with -1 as bit 63. get_bits takes a start and a count:
// 0b10110000 from bit 4 gives 0b1011 = 11. A count past the top is clipped, so (60, 10) reads four
// bits, and a count of 0 gives 0 even at start 99, where an index error would otherwise be due. An
// exclusive range is clipped in the same way, but 60..=70 fails on index 70, and a negative range
// start acts as 0. Values are cut to the width: 0x1ff in eight bits is 255, so the last case gives
// 255 * 256 + 5 = 65285.
INSTANTIATE_TEST_SUITE_P(
    BitFields, CorePackages,
    ::testing::Values(
        Case{"[(-1).get_bit(63), (-1).get_bit(-1), 4.get_bit(2), 4.get_bit(0)]",
             "[true, true, true, false]"},
        Case{"get_bit(1, 64)",
             "error: Bit-field index 64 out of bounds: only 64 bits in bit-field"},
        Case{"get_bit(1, -65)",
             "error: Bit-field index -65 out of bounds: only 64 bits in bit-field"},
        Case{"let x = 0; x.set_bit(3, true); x.set_bit(-1, true); x.set_bit(3, false); x",
             "-9223372036854775808"},
        Case{"let x = 5; try { x.set_bit(64, true) } catch {} x", "5"},
        Case{"const X = 1; X.set_bit(0, false)",
             "error: Non-pure method 'set_bit' cannot be called on constant"},
        Case{"[0b10110000.get_bits(4, 4), 0b10110000.get_bits(4, 0), 0b10110000.get_bits(99, 0)]",
             "[11, 0, 0]"},
        Case{"[(-1).get_bits(60, 10), (-1).get_bits(-1, 1), (-1).get_bits(0, 64)]", "[15, 1, -1]"},
        Case{"get_bits(1, 64, 1)",
             "error: Bit-field index 64 out of bounds: only 64 bits in bit-field"},
        Case{"get_bits(1, -65, 1)",
             "error: Bit-field index -65 out of bounds: only 64 bits in bit-field"},
        Case{"let x = 0; x.set_bits(4, 4, 0xFF); let y = 0; y.set_bits(0, 64, 7); [x, y]",
             "[240, 7]"},
        Case{"[(-1).get_bits(60..70), (-1).get_bits(0..=63), 9.get_bits(5..=2), "
             "0xff.get_bits(-4..4)]",
             "[15, -1, 0, 15]"},
        Case{"(-1).get_bits(60..=70)",
             "error: Bit-field index 70 out of bounds: only 64 bits in bit-field"},
        Case{"let x = 0; x.set_bits(8..16, 0x1ff); x.set_bits(0..=3, 5); x", "65285"}));

// The listing of the standard package names every parameter and result type, in the
// packages' order: the language core first, the string package last.
TEST(CorePackagesListing, NamesEveryTypeInRegistrationOrder) {
  const ScriptModule &m = *standard_module();
  const auto &order = m.registration_order();
  // front and back below are undefined on an empty list, so the test has to stop here if nothing
  // was registered.
  ASSERT_FALSE(order.empty());
  // Registering a function ahead of exit or after split_rev changes the ends of the order, and
  // these two names must then change with it.
  EXPECT_EQ(m.functions().at(order.front()).name, "exit");
  EXPECT_EQ(m.functions().at(order.back()).name, "split_rev");
  // The order holds hashes that are keys into functions(), and at throws if one has no entry. A
  // name of "?" means that type_id_name does not know the type, so a function using a new type
  // fails here until that type is given a name.
  for (std::uint64_t h : order) {
    const RegisteredFn &f = m.functions().at(h);
    EXPECT_NE(type_id_name(f.ret), "?") << f.name;
    for (TypeId t : f.params)
      EXPECT_NE(type_id_name(t), "?") << f.name;
  }
}

// The second call asks for more seconds than any integer type can hold, so the cap must also cope
// with values that cannot be converted. Reaching the 1 shows that a capped sleep simply returns
// and raises no error.
TEST(CorePackagesSleep, IsBoundedByTheEngineCeiling) {
  Engine engine;
  // With no room to sleep, an uncapped call would hold the test for an hour, until its time-out.
  engine.ceilings.sleep_ms = 0;
  EXPECT_EQ(run("sleep(3600); sleep(1e300); 1", engine), "1");
}

} // namespace
} // namespace scrivel
