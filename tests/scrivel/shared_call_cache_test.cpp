#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Engines that promise fixed modules share call-site caches between runs of one program: each
// run must still call what its own modules hold.
namespace scrivel {
namespace {

template <int N> NativeResult answer(const CallContext &, CallArgs) { return Dynamic::from_int(N); }

template <int N> std::shared_ptr<const ScriptModule> pick_module() {
  auto m = std::make_shared<ScriptModule>();
  const NativeFnDesc rows[] = {
      {"pick", answer<N>, fn_flags::global_ns, 0, {}},
      {"pick", answer<N * 10>, fn_flags::global_ns, 1, {type_ids::integer}},
      {"pick", answer<N * 100>, fn_flags::global_ns, 1, {type_ids::string}},
  };
  m->register_natives(rows);
  m->build_index();
  return m;
}

std::unique_ptr<Engine> engine_with(std::shared_ptr<const ScriptModule> m) {
  auto e = std::make_unique<Engine>();
  e->fixed_modules = true;
  e->base_modules.insert(e->base_modules.begin() + 1, std::move(m));
  return e;
}

std::string run_in(Engine &engine, const Program &program, Scope &scope) {
  auto r = engine.eval_program(program, scope);
  return r ? debug_text(*r) : "error: " + fmt_eval_error(*r.error());
}

std::shared_ptr<const Program> compiled(const std::string &text) {
  Engine compiler;
  compiler.fold_scope_values = false;
  auto p = compiler.compile(text);
  EXPECT_TRUE(p.has_value());
  return p ? *p : nullptr;
}

TEST(SharedCallCaches, EachRunCallsWhatItsModulesHold) {
  auto one = pick_module<1>();
  auto two = pick_module<2>();
  auto program = compiled("[pick(), pick(v)]");
  ASSERT_TRUE(program);
  struct Case {
    std::shared_ptr<const ScriptModule> module;
    Dynamic v;
    std::string expected;
  };
  const Case cases[] = {
      {one, Dynamic::from_int(0), "[1, 10]"},
      {one, Dynamic::from_int(0), "[1, 10]"},
      // Another native of the same name, in a set built alike.
      {two, Dynamic::from_int(0), "[2, 20]"},
      {one, Dynamic::from_int(0), "[1, 10]"},
      // The same site, an argument of another type.
      {one, Dynamic::from_text("x"), "[1, 100]"},
      {two, Dynamic::from_text("x"), "[2, 200]"},
      {two, Dynamic::from_int(0), "[2, 20]"},
  };
  for (const Case &c : cases) {
    auto engine = engine_with(c.module);
    Scope scope;
    scope.push("v", c.v.clone());
    EXPECT_EQ(run_in(*engine, *program, scope), c.expected);
  }
}

TEST(SharedCallCaches, AModuleSetThatDiffersResolvesAgain) {
  auto program = compiled("pick()");
  ASSERT_TRUE(program);
  // A second module in front shadows the first.
  auto shadowed = engine_with(pick_module<1>());
  shadowed->base_modules.insert(shadowed->base_modules.begin() + 1, pick_module<3>());
  auto plain = engine_with(pick_module<1>());
  Scope s1, s2, s3;
  EXPECT_EQ(run_in(*plain, *program, s1), "1");
  EXPECT_EQ(run_in(*shadowed, *program, s2), "3");
  EXPECT_EQ(run_in(*plain, *program, s3), "1");
}

TEST(SharedCallCaches, FunctionsRegisteredBetweenRunsAreSeen) {
  auto program = compiled("pick()");
  ASSERT_TRUE(program);
  auto engine = engine_with(pick_module<1>());
  Scope first;
  EXPECT_EQ(run_in(*engine, *program, first), "1");
  // The global module comes first: what the host adds there wins from the next run on.
  const NativeFnDesc rows[] = {{"pick", answer<7>, fn_flags::global_ns, 0, {}}};
  engine->global_module().register_natives(rows);
  Scope second;
  EXPECT_EQ(run_in(*engine, *program, second), "7");
}

TEST(SharedCallCaches, ModulesMadeAndDroppedOneAfterAnother) {
  // Far more sets than are remembered: a dropped module's address may be reused by the next.
  auto program = compiled("[pick(), pick(1)]");
  ASSERT_TRUE(program);
  for (int i = 0; i < 100; ++i) {
    auto engine = engine_with(i % 2 ? pick_module<2>() : pick_module<1>());
    Scope scope;
    EXPECT_EQ(run_in(*engine, *program, scope), i % 2 ? "[2, 20]" : "[1, 10]") << "run " << i;
  }
}

TEST(SharedCallCaches, ScriptFunctionsOfTheProgramStillShadowNatives) {
  auto own = compiled("fn pick() { 5 } pick()");
  auto other = compiled("pick()");
  ASSERT_TRUE(own && other);
  auto module = pick_module<1>();
  for (int round = 0; round < 2; ++round) {
    auto e1 = engine_with(module);
    auto e2 = engine_with(module);
    Scope s1, s2;
    EXPECT_EQ(run_in(*e1, *own, s1), "5");
    EXPECT_EQ(run_in(*e2, *other, s2), "1");
  }
}

} // namespace
} // namespace scrivel
