// With open-ended arrays on, a read past an array's end gives unit and a store there fills the
// slots before it with unit; positions inside the array and other values index as before.
#include "script_case.h"

#include <gtest/gtest.h>

namespace {

using namespace scrivel;
using script_test::Case;

std::string run_open_ended(std::string_view script, std::uint64_t array_items = 0) {
  Engine engine;
  engine.options |= language_options::reference_containers | language_options::open_ended_arrays;
  engine.limits.array_size_limit = array_items;
  return script_test::run(script, engine);
}

TEST(OpenEndedArrays, ReadPastTheEndIsUnitAndStoreThereGrows) {
  const Case cases[] = {
      {"let a = [1]; a[1]", "()"},
      {"let a = []; a[0] == ()", "true"},
      {"let a = [[1]]; a[0][5]", "()"},
      {"let a = []; a[0] = 1; a[1] = 2; a", "[1, 2] (shared)"},
      {"let a = [1]; a[3] = 4; a", "[1, (), (), 4] (shared)"},
      {"let o = #{list: []}; o.list[2] = \"x\"; o.list.len()", "3"},
      {"let a = [1]; let b = a; b[2] = 3; a.len()", "3"},
      {"let a = []; let i = 0; while i < 3 { a[i] = i * 2; i += 1; } a", "[0, 2, 4] (shared)"},
      // Positions from the end and inside the array are as they were.
      {"let a = [1, 2]; a[-1]", "2"},
      {"let a = [1, 2]; a[0] = 9; a", "[9, 2] (shared)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_open_ended(c.script), c.expected) << c.script;
}

// The array size limit holds before the array grows: a store at a huge index fails without
// taking the memory first; strings and blobs keep their bounds.
TEST(OpenEndedArrays, GrowthMeetsItsBoundsAndOtherValuesKeepTheirs) {
  struct Bounded {
    const char *script;
    std::uint64_t array_items;
    const char *expected;
  };
  const Bounded cases[] = {
      {"let a = []; a[10] = 1; a.len()", 10, "error: Size of array/BLOB"},
      {"let a = []; a[9] = 1; a.len()", 10, "10"},
      {"let a = []; a[4000000000000] = 1; a.len()", 0, "error: Size of array/BLOB"},
      {"let a = [1]; a[-5] = 1;", 0, "error: Array index -5 out of bounds"},
      {"let s = \"ab\"; s[5]", 0, "error: String index 5 out of bounds"},
      {"let b = blob(2); b[5]", 0, "error: Array index 5 out of bounds"},
  };
  for (const Bounded &c : cases) {
    const std::string got = run_open_ended(c.script, c.array_items);
    EXPECT_TRUE(got.starts_with(c.expected)) << c.script << ": " << got;
  }
}

TEST(OpenEndedArrays, OffByDefaultAReadPastTheEndFails) {
  EXPECT_TRUE(
      script_test::run("let a = [1]; a[1]").starts_with("error: Array index 1 out of bounds"));
}

} // namespace
