// Call-site caches and loop shortcuts must give what a fresh look-up and a copy would give.
#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivel {
namespace {

struct Case {
  const char *script;
  const char *expected; // debug text of the value, or "error: " and the message
};

std::string run(std::string_view script) {
  Engine engine;
  auto r = engine.eval(script);
  if (!r)
    return "error: " + fmt_eval_error(*r.error());
  return debug_text(*r);
}

class FastPaths : public ::testing::TestWithParam<Case> {};

TEST_P(FastPaths, GiveWhatTheGeneralPathGives) {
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
        // A shared receiver (captured by a closure) goes through its cell each time.
        Case{"let a = []; let f = || a.len(); for k in 0..3 { a.push(k); a.push(f.call()) } a",
             "[0, 1, 1, 3, 2, 5]"},
        Case{"const c = [1]; let out = []; for k in 0..2 { try { c.push(k) } catch (e) "
             "{ out.push(e.error) } } [out, c]",
             "[[\"ErrorNonPureMethodCallOnConstant\", \"ErrorNonPureMethodCallOnConstant\"], "
             "[1]]"}));

} // namespace
} // namespace scrivel
