/*
 * Checks the edge cases of integer /= and %=, and of the blob functions pad and split, with three
 * tables that feed one parameterised test. Scripts return the blobs themselves, so the expected
 * text is hex and not a list of numbers. A separate test lowers array_size_limit to check pad
 * against it.
 */
#include "scrivel/api/engine.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class BlobAndDivision : public ::testing::TestWithParam<Case> {};

TEST_P(BlobAndDivision, GiveTheirResult) {
  // Each case gets a new engine with default limits, and its result must match in full, error
  // positions included.
  Engine engine;
  EXPECT_EQ(run(GetParam().script, engine), GetParam().expected);
}

// Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3
// and -7 % 2 is -1. The lowest integer divided by -1 would be 2^63, which does not fit, so it is
// an error like division by zero.
INSTANTIATE_TEST_SUITE_P(
    CheckedDivision, BlobAndDivision,
    ::testing::Values(
        Case{"let x = 7; x /= 0; x", "error: Division by zero: 7 / 0 (line 1, position 14)"},
        Case{"let x = -9223372036854775807 - 1; x /= -1; x",
             "error: Division overflow: -9223372036854775808 / -1 (line 1, position 37)"},
        Case{"let x = -7; x /= 2; x", "-3"}, Case{"let x = -7; x %= 2; x", "-1"},
        Case{"let x = 7; x %= -2; x", "1"},
        Case{"let x = 7; x %= 0; x",
             "error: Modulo division by zero or overflow: 7 % 0 (line 1, position 14)"},
        Case{"let x = -9223372036854775807 - 1; x %= -1; x",
             "error: Modulo division by zero or overflow: -9223372036854775808 % -1 (line 1, "
             "position 37)"}));

// pad only lengthens: a target of 0, -4 or 2 leaves three bytes alone. The fill is cut to its low
// byte, so 256 + 7 gives 07.
INSTANTIATE_TEST_SUITE_P(
    Pad, BlobAndDivision,
    ::testing::Values(Case{"let b = blob(3, 1); b.pad(5, 255); b", "[010101ffff]"},
                      Case{"let b = blob(3, 1); b.pad(0, 9); b.pad(-4, 9); b", "[010101]"},
                      Case{"let b = blob(3, 1); b.pad(2, 9); b", "[010101]"},
                      Case{"let b = blob(); b.pad(2, 256 + 7); b", "[0707]"}));

// A negative position counts from the end, so -2 on five bytes splits at 3. Positions out of range
// settle on the nearest end: -10 acts as 0 and 99 as 5.
INSTANTIATE_TEST_SUITE_P(
    Split, BlobAndDivision,
    ::testing::Values(Case{"let b = blob(); b.push(1); b.push(2); b.push(3); b.push(4); b.push(5); "
                           "let t = b.split(-2); [b, t]",
                           "[[010203], [0405]]"},
                      Case{"let b = blob(5, 1); let t = b.split(-10); [b, t]",
                           "[[], [0101010101]]"},
                      Case{"let b = blob(5, 1); let t = b.split(0); [b, t]", "[[], [0101010101]]"},
                      Case{"let b = blob(5, 1); let t = b.split(5); [b, t]", "[[0101010101], []]"},
                      Case{"let b = blob(5, 1); let t = b.split(99); [b, t]", "[[0101010101], []]"},
                      Case{"let b = blob(5, 1); let t = b.split(2); [b, t]", "[[0101], [010101]]"},
                      Case{"let b = blob(); let t = b.split(-1); [b, t]", "[[], []]"}));

// The requested length is what counts: 6 exceeds the limit of 4, while 4 equals it and changes
// nothing.
TEST(BlobPad, BeyondTheArraySizeLimitIsRefusedEvenWhenAlreadyLong) {
  Engine engine;
  engine.limits.array_size_limit = 4;
  EXPECT_EQ(run("let b = blob(4, 0); b.pad(6, 1); b", engine),
            "error: Size of BLOB too large (line 1, position 23)");
  EXPECT_EQ(run("let b = blob(4, 0); b.pad(4, 1); b", engine), "[00000000]");
}

} // namespace
} // namespace scrivel
