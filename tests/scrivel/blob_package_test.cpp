/*
 * Runs short scripts against the blob functions and compares the printed result with the expected
 * text. The tables feed one parameterised test, which takes values and errors alike. The limit
 * tests instead lower array_size_limit on their own engine. Where a refused change must leave no
 * trace, they evaluate with a Scope, so that the blob can still be read after the script has
 * failed.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

// Has no state of its own; the tables Bytes, Portions and NumbersAndText below all feed it.
class BlobPackage : public ::testing::TestWithParam<Case> {};

TEST_P(BlobPackage, GivesItsResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // An expected error needs to match only the start of the result, so the table can leave out the
  // trailing line and position. Values must match in full.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// b is the blob of the bytes 1 2 3 4.
#define B "let b = blob(); for x in 1..=4 { b.push(x) } "

// Numbers are cut to their low byte: 257 is stored as 1, 0x1ff as 255, and contains(259) looks for
// 3. Negative indices count from the end, and get(-9) on four bytes settles on the first one.
// Reading or removing past the end gives 0, set there does nothing, and insert there appends. In
// the chained case pop takes 4, shift takes 1, and remove(-1) takes 3 from [2, 3], which leaves
// [2]. truncate keeps the front of a blob; chop and truncate both take the length to keep.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BlobPackage,
    ::testing::Values(
        Case{"blob(10, 257).to_array()", "[1, 1, 1, 1, 1, 1, 1, 1, 1, 1]"},
        Case{"[blob(0), blob(-1), blob()]", "[[], [], []]"},
        Case{B "[b.get(-1), b.get(-4), b.get(-9), b.get(4), blob().get(0)]", "[4, 1, 1, 0, 0]"},
        Case{B "b.set(-1, 0x1ff); b.set(9, 7); b.to_array()", "[1, 2, 3, 255]"},
        Case{B "b.insert(100, 9); b.insert(0, 8); b.to_array()", "[8, 1, 2, 3, 4, 9]"},
        Case{B "[b.pop(), b.shift(), b.remove(-1), b.remove(7), b.to_array(), blob().pop()]",
             "[4, 1, 3, 0, [2], 0]"},
        // An index before the start removes nothing, where get reads the first byte.
        Case{B "[b.remove(-5), b.get(-5), b.remove(-4), b.to_array()]", "[0, 1, 1, [2, 3, 4]]"},
        Case{B "[b.contains(3), b.contains(259), b.contains(9), b.len, b.is_empty, "
               "blob().is_empty()]",
             "[true, true, false, 4, false, true]"},
        Case{"let b = blob(); b.append(1); b.append(\"é\"); b.append('a'); b.append(blob(2, 9)); "
             "b.to_array()",
             "[1, 195, 169, 97, 9, 9]"},
        Case{"let b = blob(); b += blob(1, 5); b.append(blob()); b.to_array()", "[5]"},
        Case{B "b.truncate(2); let c = blob(4, 1); c.chop(1); let d = blob(2, 1); d.chop(0); "
               "[b.to_array(), c.len, d.len]",
             "[[1, 2], 1, 0]"},
        Case{B "b.reverse(); b.to_array()", "[4, 3, 2, 1]"},
        Case{B "b.pad(6, 0); b.pad(2, 9); b.to_array()", "[1, 2, 3, 4, 0, 0]"},
        Case{"let b = blob(); b.push(0x61); b.push(0xff); b.push(0x62); b.as_string()",
             "\"a\xEF\xBF\xBD"
             "b\""},
        // A cut character, an overlong form and a surrogate: one U+FFFD per broken sequence.
        Case{"let b = blob(); for x in [0xE2, 0x82, 0x63] { b.push(x) } let s = b.as_string(); "
             "[s.len, \"ab\" + b]",
             "[2, \"ab\xEF\xBF\xBD"
             "c\"]"},
        Case{"let b = blob(); for x in [0xC0, 0xAF, 0xED, 0xA0, 0x80] { b.push(x) } "
             "b.as_string().len",
             "5"},
        Case{"const C = blob(2, 1); [C.get(0), C.parse_le_int(0, 2)]", "[1, 257]"},
        Case{"const C = blob(2, 1); C.extract(0)",
             "error: Non-pure method 'extract' cannot be called on constant"},
        Case{"const C = blob(2, 1); C.split(1)",
             "error: Non-pure method 'split' cannot be called on constant"}));

// A reversed inclusive range counts as one byte at its start, so extract(2..=1) gives [3], while
// extract(5..=2) starts past the end and gives nothing. split returns the tail and leaves the head
// in b. retain keeps the portion and returns the rest: retain(1, 2) leaves [2, 3] and returns [1,
// 4]. A zero length removes nothing, but a start past the end keeps nothing, so retain(9, 1)
// returns all four bytes.
INSTANTIATE_TEST_SUITE_P(
    Portions, BlobPackage,
    ::testing::Values(
        Case{B "[b.extract(5..=2).to_array(), b.extract(5..2).to_array(), "
               "b.extract(2..=1).to_array(), b.extract(-2).to_array(), b.extract(1, 2).to_array()]",
             "[[], [], [3], [3, 4], [2, 3]]"},
        Case{B "let s = b.split(0); [s.to_array(), b.len]", "[[1, 2, 3, 4], 0]"},
        Case{B "let s = b.split(4); [s.len, b.len]", "[0, 4]"},
        Case{B "let s = b.split(-1); [s.to_array(), b.to_array()]", "[[4], [1, 2, 3]]"},
        Case{B "let r = b.retain(1, 2); [r.to_array(), b.to_array()]", "[[1, 4], [2, 3]]"},
        Case{B "let r = b.retain(1, 0); [r.len, b.len]", "[0, 4]"},
        Case{B "let r = b.retain(9, 1); [r.len, b.len]", "[4, 0]"},
        Case{B "let d = b.drain(1..3); [d.to_array(), b.to_array()]", "[[2, 3], [1, 4]]"},
        Case{B "b.splice(1, 2, blob(3, 9)); b.to_array()", "[1, 9, 9, 9, 4]"},
        Case{B "b.splice(9, 2, blob(1, 7)); b.to_array()", "[1, 2, 3, 4, 7]"},
        // Unlike an array's, a blob's splice of nothing adds at the end, not at the start.
        Case{B "b.splice(1, 0, blob(1, 7)); b.splice(2..2, blob(1, 8)); b.to_array()",
             "[1, 2, 3, 4, 7, 8]"},
        Case{"let b = blob(); b.splice(0..1, blob(2, 7)); b.to_array()", "[7, 7]"}));

// Little-endian reads 1, 2 as 1 + 2 * 256 = 513; big-endian fills from the top of the 64 bits,
// which gives 0x0102 followed by zeros. Short writes follow the same rule: two bytes of
// 0x1122334455667788 are 0x11, 0x22 in big-endian and 0x88, 0x77 in little-endian. Text is cut by
// bytes, so write_utf8 can leave half of "é" (195), and write_ascii skips characters outside
// ASCII. No write here lengthens the blob: "xyz" written at -2 loses its "z".
INSTANTIATE_TEST_SUITE_P(
    NumbersAndText, BlobPackage,
    ::testing::Values(
        Case{"let b = blob(); b.push(1); b.push(2); [b.parse_le_int(0, 2), "
             "b.parse_be_int(0..2) == 0x0102000000000000, b.parse_le_int(5, 1)]",
             "[513, true, 0]"},
        Case{"let b = blob(8); b.write_be(0, 2, 0x1122334455667788); b.to_array()",
             "[17, 34, 0, 0, 0, 0, 0, 0]"},
        Case{"let b = blob(8); b.write_le(0..=1, 0x1122334455667788); b.to_array()",
             "[136, 119, 0, 0, 0, 0, 0, 0]"},
        Case{"let b = blob(8); b.write_le(0, 8, -2); b.parse_le_int(0, 8)", "-2"},
        Case{"let b = blob(16); b.write_be(0, 8, 2.5); b.write_le(8..16, -0.25); "
             "[b.parse_be_float(0, 8), b.parse_le_float(8..=15), b.parse_le_float(20, 8)]",
             "[2.5, -0.25, 0.0]"},
        Case{"let b = blob(4); b.write_utf8(1, 2, \"héllo\"); b.to_array()", "[0, 104, 195, 0]"},
        Case{"let b = blob(4); b.write_ascii(-2, 10, \"xyz\"); b.to_array()", "[0, 0, 120, 121]"},
        Case{"let b = blob(4); b.write_ascii(0, 4, \"é1\"); b.to_array()", "[49, 0, 0, 0]"},
        Case{"let b = blob(4); b.write_ascii(3..=1, \"ab\"); b.to_array()", "[0, 0, 0, 97]"}));

// The limit is inclusive: with 10 set, blob(10) passes and blob(11) is refused. pad is held
// against the length asked for.
TEST(BlobPackageLimits, MakingAndPaddingStopAtTheArrayLimit) {
  Engine engine;
  engine.limits.array_size_limit = 10;
  EXPECT_EQ(run("blob(11)", engine), "error: Size of array/BLOB too large (line 1, position 1)");
  EXPECT_EQ(run("blob(10).len", engine), "10");
  EXPECT_EQ(run("let b = blob(); b.pad(11, 0)", engine),
            "error: Size of BLOB too large (line 1, position 19)");
  // This engine keeps its default limits, and the largest 64-bit length must still end in an
  // ordinary script error instead of an attempt to allocate it.
  Engine ceiling;
  EXPECT_TRUE(
      run("blob(9223372036854775807, 1)", ceiling).starts_with("error: Size of array/BLOB"));
  // A push past the limit is refused before it grows the blob: the run ends with the blob
  // as it was.
  for (const char *script : {"let b = blob(10); b.push(1)", "let b = blob(10); b.append(1)"}) {
    // A fresh scope for each script keeps the two b variables apart, and it outlives the failed
    // run so that b can be inspected.
    Scope scope;
    auto r = engine.eval(script, &scope);
    ASSERT_FALSE(r) << script;
    EXPECT_TRUE(fmt_eval_error(*r.error()).starts_with("Size of array/BLOB too large"));
    EXPECT_EQ(debug_text(*scope.get("b")), "[0000000000000000 0000]") << script;
  }
}

// A char is appended as its UTF-8 bytes, so the limit is held against all of them: one byte
// below the limit takes a one-byte char but not a four-byte one, and a refused append leaves
// the blob as it was.
TEST(BlobPackageLimits, AppendingACharCountsItsEncodedBytes) {
  struct CharCase {
    const char *script;
    const char *expected; // the blob's length, or the start of the error
  };
  Engine engine;
  engine.limits.array_size_limit = 10;
  // "é" takes two bytes and the emoji four, so 8 + 2 and 6 + 4 just reach the limit of 10, while 9
  // + 2, 9 + 4 and 7 + 4 pass it.
  for (const CharCase &c : {
           CharCase{"let b = blob(9); b += 'a'; b.len", "10"},
           CharCase{"let b = blob(8); b += 'é'; b.len", "10"},
           CharCase{"let b = blob(6); b += '😀'; b.len", "10"},
           CharCase{"let b = blob(9); b += 'é'", "error: Size of array/BLOB too large"},
           CharCase{"let b = blob(9); b += '😀'", "error: Size of array/BLOB too large"},
           CharCase{"let b = blob(7); b += '😀'", "error: Size of array/BLOB too large"},
       }) {
    EXPECT_TRUE(run(c.script, engine).starts_with(c.expected))
        << c.script << " gave " << run(c.script, engine);
  }
  Scope scope;
  ASSERT_FALSE(engine.eval("let b = blob(9, 1); b += '😀'", &scope));
  // Nine bytes of 01 remain: although one more byte would have fitted, no part of the character
  // was written.
  EXPECT_EQ(debug_text(*scope.get("b")), "[0101010101010101 01]");
}

#undef B

} // namespace
} // namespace scrivel
