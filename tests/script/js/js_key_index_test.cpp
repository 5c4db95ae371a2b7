// A Map's and a Set's keys found through the hash index: the hash agrees with the equality the
// keys compare by, and an entry a script overwrote through an index does not break a look-up.
#include "script/js/js_null.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace selvor::script;
using scrivel::Dynamic;

TEST(JsKeyIndex, EqualKeysHashTheSame) {
  struct Pair {
    Dynamic a, b;
    bool same;
  };
  Pair pairs[] = {
      {Dynamic::from_int(1), Dynamic::from_float(1.0), true},
      {Dynamic::from_float(0.0), Dynamic::from_float(-0.0), true},
      {Dynamic::from_int(0), Dynamic::from_float(-0.0), true},
      {Dynamic::from_float(NAN), Dynamic::from_float(-NAN), true},
      {Dynamic::from_text("1"), Dynamic::from_int(1), false},
      {Dynamic::from_text("k"), Dynamic::from_text("k"), true},
      {Dynamic(), js_null(), false},
      {js_null(), js_null(), true},
      {Dynamic::from_bool(true), Dynamic::from_int(1), false},
  };
  for (const Pair &p : pairs) {
    EXPECT_EQ(js_same_value_zero(p.a, p.b), p.same);
    if (p.same) {
      EXPECT_EQ(js_same_value_zero_hash(p.a), js_same_value_zero_hash(p.b));
    }
  }
}

// Node keeps m[0] as a property beside the entries; here it takes the entry's place, and the
// rest of the Map is still found.
TEST(JsKeyIndex, AnEntryOverwrittenThroughAnIndexLeavesTheRestFound) {
  const char *script = R"(const m = new Map();
for (let i = 0; i < 20; i++) m.set("k" + i, i);
m[0] = "x";
m.set(undefined, "u");
const s = new Set();
for (let i = 0; i < 20; i++) s.add(i);
s[1] = "q";
console.log(m.get("k19"), m.has(0), m.get(undefined), m.size, s.has(19), s.size);)";
  const ScriptRun run =
      run_script(script, selvor::ScriptKind::tests, nullptr, {}, selvor::ScriptSyntax::postman);
  EXPECT_EQ(first_error(run), "");
  ASSERT_EQ(run.result.console_lines.size(), 1u);
  EXPECT_EQ(run.result.console_lines[0], "19 false u 21 true 20");
}

} // namespace
