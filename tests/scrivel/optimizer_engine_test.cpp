#include "scrivel/api/engine.h"
#include "scrivel/parser/json_map.h"
#include "scrivel/types/display.h"
#include "scrivel/types/scope.h"
#include "scrivel/types/script_map.h"

#include "script_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace scrivel {
namespace {

// Compiles at an optimizer level and runs the script: the value's debug text, or the error's
// text.
std::string run(Engine &engine, std::string_view text, unsigned level, Scope *scope = nullptr) {
  auto program = engine.compile(text, scope, static_cast<int>(level));
  if (!program)
    return "compile error: " + fmt_eval_error(*program.error());
  Scope own;
  auto value = engine.eval_program(**program, scope ? *scope : own);
  return value ? debug_text(*value) : "error: " + fmt_eval_error(*value.error());
}

TEST(OptimizerWithEngine, EveryLevelComputesTheSame) {
  Engine engine;
  const char *scripts[] = {
      "1 + 2 * 3",
      "const x = 4; let y = x * x; y - x",
      "let s = `a${1 + 1}b${()}c`; s",
      "if 1 < 2 { \"yes\" } else { \"no\" }",
      "let t = 0; for i in 0..5 { if i == 3 { continue; } t += i; } t",
      "const f = |x| x * 2; f.call(21)",
      "let k = 3; const g = |x| x + k; g.call(1)",
      "fn sq(x) { return x * x; } sq(7)",
      "let x = 1; x = x + 41; x",
      "switch 3 { 1 => \"a\", 2..=4 => \"b\", _ => \"c\" }",
      // A switch without a default is never dropped: the undefined subject is reported.
      "let r = 3; switch zz { 1 => 2 }; r",
      "let k = 3; switch k { 3 if false => \"v\", 1..5 => \"r\", _ => \"d\" }",
      "[10, 20, 30][-1] + if \"hello\"[1] == 'e' { 1 } else { 2 }",
      "let a = (); a ?? 5",
      "9223372036854775807 + 1",
      "const x = 1; eval(\"let x = 9\"); x",
      "const x = 1; { eval(\"let x = 9\"); x }",
      "fn to_string(x) { \"T\" } const a = 1; let b = 2; [`${1}${a}`, `${()}${b}${\"s\"}`]",
      // A try statement gives its try block's value; the catch block's value is dropped.
      "try { 1 } catch (e) { 2 }",
      "fn f() { 1 } try { f(); 7 } catch (e) { 2 }",
      "fn h() { try { 3 } catch (e) { 4 } } h()",
      "fn h() { try { 3 } catch (e) { 4 } return; } h()",
      "let y = { let x = 0; try { x = 1; x } catch (e) {} }; y",
      "let x = if true { try { 5 } catch { 6 } }; x",
      "try { throw 1 } catch (e) { 2 }",
      // Reading an undefined variable fails at every level, wherever the read stands.
      "let r = 3; zz; r",
      "let r = 1; switch zz { 1 => 2, _ => 3 }; r",
      "let r = 1; [zz, 2]; r",
      "zz && false",
      "try { nosuch } catch (e) { 1 }",
      "let r = 0; try { [nosuch] } catch (e) { r = 1 } r",
      // A trailing return's value fails where it does unoptimized.
      "let a = 0; return 1 / a;",
      "fn d(a) { return 1 / a; } d(0)",
      "let add = |a, b| a + b; [add.curry(1).call(2), curry(add, 2).call(3)]",
  };
  for (const char *script : scripts) {
    const std::string plain = run(engine, script, 0);
    EXPECT_EQ(plain.find("compile error"), std::string::npos) << script;
    EXPECT_EQ(run(engine, script, 1), plain) << script;
    EXPECT_EQ(run(engine, script, 2), plain) << script;
  }

  // With the host's constants in scope and a 6-byte string limit: a failure keeps its kind and
  // its position at every level.
  Engine limited;
  limited.limits.string_size_limit = 6;
  const struct {
    const char *script;
    const char *fails_with; // a text of the error every level gives, or nullptr
  } hosted[] = {
      {"let m = #{a: 1}; for x in m {}", "For loop expects iterable type (line 1, position 27)"},
      {"let t = 0; for x in 0..3 {} for c in \"ab\" {} t", nullptr},
      {"fn f() { cfg.n } f()", "Variable not found: cfg (line 1, position 10)"},
      {"fn f() { lim } f()", "Variable not found: lim"},
      {"let g = |x| x + cfg.n + lim; g.call(1)", nullptr},
      {"let s = \"aaa\"; `x${s}${s}`", "Length of string too large (line 1, position 23)"},
      {"let s = \"aaa\"; `x${s}${ s + \"b\" }`", "(line 1, position 23)"},
      {"`x${\"aaa\"}${\"aaa\"}`", "Length of string too large (line 1, position 12)"},
      {"let s = \"a\"; `${s}${\"aa\"}${\"aaaa\"}`", "(line 1, position 27)"},
      {"`${\"aa\"}${\"aa\"}${\"aaa\"}`", "(line 1, position 17)"},
      {"let s = \"a\"; [`${\"ab\"}${s}${\"c\"}`, `${1}${\"b\"}`]", nullptr},
  };
  for (const auto &row : hosted) {
    auto in_host = [&](unsigned level) {
      Scope scope;
      ScriptMap cfg;
      cfg.get_or_insert("n") = Dynamic::from_int(3);
      scope.push_constant("cfg", Dynamic::from_map(std::move(cfg)));
      scope.push_constant("lim", Dynamic::from_int(10));
      return run(limited, row.script, level, &scope);
    };
    const std::string plain = in_host(0);
    if (row.fails_with)
      EXPECT_NE(plain.find(row.fails_with), std::string::npos) << row.script << ": " << plain;
    else
      EXPECT_EQ(plain.find("error"), std::string::npos) << row.script << ": " << plain;
    EXPECT_EQ(in_host(1), plain) << row.script;
    EXPECT_EQ(in_host(2), plain) << row.script;
  }
}

TEST(OptimizerWithEngine, ScopeConstantsAreSubstituted) {
  Engine engine;
  Scope scope;
  scope.push_constant("limit", Dynamic::from_int(10));
  scope.push("mutable", Dynamic::from_int(1));
  EXPECT_EQ(run(engine, "limit * 2 + mutable", 1, &scope), "21");

  ScriptMap map;
  map.get_or_insert("timeout") = Dynamic::from_int(30);
  scope.push_constant("config", Dynamic::from_map(map.clone()));
  scope.push("settings", Dynamic::from_map(std::move(map)));
  for (unsigned level : {0u, 1u}) {
    EXPECT_EQ(run(engine, "config.timeout + config[\"timeout\"]", level, &scope), "60");
    EXPECT_EQ(run(engine, "config.missing", level, &scope), "()");
  }
  // A parameter or local of the same name hides the caller's map.
  for (unsigned level : {0u, 1u}) {
    EXPECT_EQ(run(engine, "let f = |config| config.timeout; f.call(#{timeout: 2})", level, &scope),
              "2");
    EXPECT_EQ(run(engine, "fn g(config) { config.timeout } g(#{timeout: 3})", level, &scope), "3");
    EXPECT_EQ(run(engine,
                  "let r = 0; try { throw #{timeout: 5} } catch (config) { r = config.timeout } r",
                  level, &scope),
              "5");
    EXPECT_EQ(run(engine, "let r = 0; for config in [#{timeout: 4}] { r = config.timeout } r",
                  level, &scope),
              "4");
  }
  // A closure in the caller's map stays the closure it is: a call of "Fn" by its "anon$" name
  // could not make it again.
  auto closure = engine.eval("|x| x + 1");
  ASSERT_TRUE(closure);
  ScriptMap hooks;
  hooks.get_or_insert("next") = std::move(*closure);
  scope.push_constant("hooks", Dynamic::from_map(std::move(hooks)));
  for (unsigned level : {0u, 1u})
    EXPECT_EQ(run(engine, "let g = hooks.next; g.call(41)", level, &scope), "42") << level;

  // A map the script may change is read when the script runs.
  auto program = engine.compile("settings.timeout", &scope, 1);
  ASSERT_TRUE(program);
  scope.value(*scope.find("settings")).as_map().get_or_insert("timeout") = Dynamic::from_int(5);
  auto value = engine.eval_program(**program, scope);
  ASSERT_TRUE(value);
  EXPECT_EQ(debug_text(*value), "5");
}

// Compile-time calls: a built-in that reads the clock, sleeps or ends the run is left for run
// time; one that only computes may stand as its result.
TEST(OptimizerWithEngine, VolatileBuiltInsAreNeverCalledAtCompileTime) {
  Engine engine;
  auto ints = [](std::initializer_list<std::int64_t> values) {
    std::vector<Dynamic> out;
    for (std::int64_t v : values)
      out.push_back(Dynamic::from_int(v));
    return out;
  };
  struct Case {
    const char *name;
    std::vector<Dynamic> args;
    const char *folded; // debug text, or nullptr when the call must stay
  };
  std::vector<Case> cases;
  cases.push_back({"sleep", ints({1}), nullptr});
  cases.push_back({"timestamp", {}, nullptr});
  cases.push_back({"exit", ints({3}), nullptr});
  cases.push_back({"get_fn_metadata_list", {}, nullptr});
  cases.push_back({"max", ints({1, 2}), "2"});
  cases.push_back({"abs", ints({-7}), "7"});
  for (Case &c : cases) {
    auto r = engine.call_pure_fn(c.name, c.args);
    if (!c.folded) {
      EXPECT_FALSE(r.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(debug_text(*r), c.folded) << c.name;
  }
  EXPECT_EQ(run(engine, "let t = timestamp(); sleep(0); t.elapsed >= 0.0", 2), "true");
}

// With direct operators off a host function registered for an operator runs in place of the
// built-in form: only an operator that nothing overrides is folded.
TEST(OptimizerWithEngine, OperatorsFoldWithoutDirectOperatorsUnlessTheHostOverridesThem) {
  Engine engine;
  engine.options &= static_cast<std::uint16_t>(~language_options::direct_operators);
  std::uint64_t ops = 0;
  engine.on_progress = [&](std::uint64_t n) -> std::optional<Dynamic> {
    ops = n;
    return std::nullopt;
  };
  auto ops_at = [&](std::string_view script, unsigned level) {
    ops = 0;
    EXPECT_EQ(run(engine, script, level), "3") << script << " at " << level;
    return ops;
  };
  EXPECT_LT(ops_at("1 + 2", 1), ops_at("1 + 2", 0));
  EXPECT_EQ(ops_at("1 + 2", 2), ops_at("1 + 2", 1));

  static constexpr NativeFnDesc plus[] = {
      {"+",
       [](const CallContext &, CallArgs) -> NativeResult { return Dynamic::from_int(100); },
       fn_flags::pure | fn_flags::global_ns,
       2,
       {type_ids::integer, type_ids::integer}}};
  engine.global_module().register_natives(plus);
  for (unsigned level : {0u, 1u, 2u}) {
    EXPECT_EQ(run(engine, "1 + 2", level), "100") << level;
    EXPECT_EQ(run(engine, "\"a\" + 2", level), "\"a2\"") << level;
  }
}

// A subject the optimizer knows as a value (here the caller's constant array) still meets the
// case that holds it, its guard and the default, as the run without optimizing does.
TEST(OptimizerWithEngine, AConstantSwitchSubjectFindsItsArm) {
  Engine engine;
  Scope scope;
  ScriptMap map;
  map.get_or_insert("list") = *engine.eval("[1, 2]");
  scope.push_constant("config", Dynamic::from_map(std::move(map)));
  const script_test::Case cases[] = {
      {"switch config.list { [1, 2] => \"hit\", _ => \"default\" }", "\"hit\""},
      {"switch config.list { [3] => \"other\", _ => \"default\" }", "\"default\""},
      {"switch config.list { [3] => \"other\" }", "()"},
      {"let k = 1; switch config.list { [1, 2] if k > 0 => \"guarded\", _ => \"default\" }",
       "\"guarded\""},
      {"let k = 0; switch config.list { [1, 2] if k > 0 => \"guarded\", _ => \"default\" }",
       "\"default\""},
      {"let k = 0; switch config.list { [1, 2] if k > 0 => \"first\", [1, 2] => \"second\" }",
       "\"second\""},
      {"switch config.list { [1, 2] if false => \"never\", [1, 2] => \"second\" }", "\"second\""},
  };
  for (const script_test::Case &c : cases)
    for (unsigned level : {0u, 1u, 2u})
      EXPECT_EQ(run(engine, c.script, level, &scope), c.expected) << c.script << " at " << level;
}

TEST(JsonMap, ObjectsBecomeMaps) {
  Engine engine;
  auto map = parse_json_map(engine, R"({"b": 1, "a": [true, null, 2.5], "c": {"d": "\/"}})");
  ASSERT_TRUE(map) << fmt_eval_error(*map.error());
  EXPECT_EQ(debug_text(*map), R"(#{"b": 1, "a": [true, (), 2.5], "c": #{"d": "/"}})");
  auto empty = parse_json_map(engine, "{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(debug_text(*empty), "#{}");

  struct Case {
    const char *json;
    const char *error;
  };
  const Case cases[] = {
      {"[1, 2]", "Output type incorrect: array (expecting map)"},
      {"{\"a\": 1} {}", "Unexpected '#{' (line 1, position 10)"},
      {"{a: 1}", "Expecting name of a property (line 1, position 2)"},
  };
  for (const Case &c : cases) {
    auto failed = parse_json_map(engine, c.json);
    ASSERT_FALSE(failed) << c.json;
    EXPECT_EQ(fmt_eval_error(*failed.error()).find(c.error) != std::string::npos, true)
        << fmt_eval_error(*failed.error());
  }
}

} // namespace
} // namespace scrivel
