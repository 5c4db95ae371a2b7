// With reference containers on, arrays and maps are shared by assignment, arguments, closures
// and containers, while numbers and strings stay values; a variable holding one can still be
// rebound; cycles among them are freed by the registry.
#include "script_case.h"
#include "scrivel/types/reference_cells.h"

#include <gtest/gtest.h>

namespace {

using namespace scrivel;
using script_test::Case;

std::string run_by_reference(std::string_view script) {
  Engine engine;
  engine.options |= language_options::reference_containers;
  return script_test::run(script, engine);
}

TEST(ReferenceContainers, ShareWhatJavaScriptShares) {
  const Case cases[] = {
      {"let a = #{x: 1}; let b = a; b.x = 2; a.x", "2"},
      {"let a = [1]; let b = a; b.push(2); a.len()", "2"},
      {"fn set(o) { o.name = \"n\"; } let u = #{name: \"f\"}; set(u); u.name", "\"n\""},
      {"let body = #{user: #{roles: [\"r1\"]}}; let r = body.user.roles; r.push(\"r2\"); "
       "body.user.roles.len()",
       "2"},
      {"let items = [#{n: 1}, #{n: 2}]; for o in items { o.n *= 10; } items[0].n + items[1].n",
       "30"},
      {"let o = #{v: 1}; let f = || o.v; o.v = 5; f.call()", "5"},
      // Rebinding a captured variable leaves the object that was in it alone.
      {"let o = #{v: 1}; let keep = o; let f = || o.v; o = #{v: 7}; f.call() * 10 + keep.v", "71"},
      {"let o = #{v: 1}; let keep = o; o = 3; keep.v", "1"},
      {"let xs = [#{k: 1}]; let e = xs[0]; e.k = 9; xs[0].k", "9"},
      {"let m = #{}; let inner = #{c: 1}; m.j = inner; inner.c = 3; m.j.c", "3"},
      // A store into a slot replaces the object there; the object stays as its holders have it.
      {"let o = #{x: 1}; let xs = [o]; xs[0] = 5; o.x * 10 + xs[0]", "15"},
      {"let o = #{x: 1}; let h = #{k: o}; h.k = \"s\"; o.x", "1"},
      {"let o = #{x: 1}; let h = #{n: #{d: [o]}}; h.n.d[0] = 9; o.x", "1"},
      {"let o = #{x: 1}; let h = #{k: o}; let f = || h; h.k = 2; f.call().k * 10 + o.x", "21"},
      // Numbers and strings stay values.
      {"let a = 1; let b = a; b += 1; a", "1"},
      {"let s = \"x\"; let t = s; t += \"y\"; s", "\"x\""},
      // A native's result is a reference too.
      {"let xs = [1, 2].map(|x| #{v: x}); let ys = xs; ys[0].v = 5; xs[0].v", "5"},
      // Reading the array inside a callback of its own map.
      {"let xs = [1, 2, 3]; xs.map(|x| x + xs.len())", "[4, 5, 6] (shared)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_by_reference(c.script), c.expected) << c.script;
}

// A shared array that grows by pushes is measured by what each push adds, against the same
// limits as a plain one.
TEST(ReferenceContainers, GrowthMeetsTheDataLimits) {
  struct Limited {
    const char *script;
    std::uint64_t array_items, string_bytes;
    const char *expected;
  };
  const Limited cases[] = {
      {"let a = []; for i in 0..20 { a.push(i); } a.len()", 10, 0, "error: Size of array/BLOB"},
      {"let a = []; let b = a; for i in 0..11 { b.push([i]); } a.len()", 10, 0,
       "error: Size of array/BLOB"},
      {"let a = []; for i in 0..4 { a.push(\"abcd\"); } a.len()", 0, 10, "error: Length of string"},
      {"let a = []; for i in 0..10 { a.push(i); } a.len()", 10, 0, "10"},
      {"let a = []; for i in 0..2 { a.push(\"abcd\"); } a.len()", 0, 10, "2"},
  };
  for (const Limited &c : cases) {
    Engine engine;
    engine.options |= language_options::reference_containers;
    engine.limits.array_size_limit = c.array_items;
    engine.limits.string_size_limit = c.string_bytes;
    const std::string got = script_test::run(c.script, engine);
    EXPECT_TRUE(got.starts_with(c.expected)) << c.script << ": " << got;
  }
}

TEST(ReferenceContainers, OffByDefaultContainersAreCopied) {
  EXPECT_EQ(script_test::run("let a = #{x: 1}; let b = a; b.x = 2; a.x"), "1");
}

TEST(ReferenceContainers, RegistryFreesCyclesAndKeepsWhatIsHeld) {
  Dynamic kept;
  {
    ReferenceRegistry registry;
    {
      const ReferenceRegistryScope scope(registry);
      Engine engine;
      engine.options |= language_options::reference_containers;
      auto r = engine.eval("let a = #{name: \"a\"}; a.self = a; let b = [1]; b.push(b); "
                           "let c = #{v: 1}; c");
      ASSERT_TRUE(r.has_value());
      kept = std::move(*r);
    }
    EXPECT_EQ(registry.size(), 3u);
    registry.collect_cycles();
    // The cycles went; the object still held stays whole.
    EXPECT_EQ(registry.size(), 1u);
    ASSERT_TRUE(kept.is_reference());
    EXPECT_EQ(debug_text(kept), "#{\"v\": 1} (shared)");
  }
  EXPECT_EQ(debug_text(kept), "#{\"v\": 1} (shared)");
}

TEST(ReferenceContainers, DeepNestingIsReleasedWithoutRecursion) {
  Dynamic v = Dynamic::from_int(1);
  for (int i = 0; i < 200000; ++i) {
    Array a;
    a.push_back(std::move(v));
    v = Dynamic::from_array(std::move(a));
  }
  adopt_references(v);
  EXPECT_TRUE(v.is_reference());
  v = Dynamic();
}

} // namespace
