// test, assert and assert_eq rows, asynchronous tests and the limits of a script run.
#include "script/run_script.h"

#include "scrivel/api/engine.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <span>
#include <thread>

namespace {

using namespace selvor::script;
using selvor::ScriptKind;

struct RowCase {
  const char *name;
  const char *script;
  bool passed;
  const char *error; // null: no error
};

TEST(ScriptTests, RowsOfTestAssertAndAssertEq) {
  const RowCase cases[] = {
      {"test true", R"(test("t", true);)", true, nullptr},
      {"test false", R"(test("t", false);)", false, "assertion failed"},
      {"test with message", R"(test("t", "m", false);)", false, "m"},
      // A failed condition reads back as written, with the values of its paths.
      {"condition", R"(let status = 404; test("status is 201", status == 201);)", false,
       "assertion failed: status == 201 (status is 404)"},
      {"condition on a path",
       R"(let r = #{body: #{items: [#{id: 7}]}}; test("id", r.body.items[0].id >= 8);)", false,
       "assertion failed: r.body.items[0].id >= 8 (r.body.items[0].id is 7)"},
      {"condition after other text",
       "let s = \"\u00e9t\u00e9\"; let n = 1;\ntest(\"\u00e9\", n < 0 || s == \"x\");", false,
       "assertion failed: n < 0 || s == \"x\""},
      {"condition of two paths", R"(let a = "x"; let b = "y"; test("t",
         a == b);)",
       false, "assertion failed: a == b (a is \"x\", b is \"y\")"},
      {"a call is not run again", R"(fn f() { false } test("t", f());)", false,
       "assertion failed: f()"},
      {"body returns unit", R"(test("t", || {});)", true, nullptr},
      {"body returns false", R"(test("t", || false);)", false, "assertion failed"},
      {"body returns zero", R"(test("t", || 0);)", false, "assertion returned falsy"},
      {"body returns empty text", R"(test("t", || "");)", false, "assertion returned falsy"},
      {"body throws a text", R"(test("t", || throw "boom");)", false, "boom"},
      {"body throws a map", R"(test("t", || throw #{message: "from map"});)", false, "from map"},
      {"done called", R"(test("t", |done| done.call());)", true, nullptr},
      {"done with error", R"(test("t", |done| done.call("bad"));)", false, "bad"},
      {"done with false passes", R"(test("t", |done| done.call(false));)", true, nullptr},
      {"done never called", R"(test("t", |done| {});)", false,
       "the test never finished: done() was not called or its promise never settled"},
      {"done from a timer", R"(test("t", |done| js_set_timeout(|| done.call(), 20, []));)", true,
       nullptr},
      {"timer throws inside the test",
       R"(test("t", |done| js_set_timeout(|| throw "late", 5, []));)", false, "late"},
      {"first done wins", R"(test("t", |done| { done.call(); done.call("no"); });)", true, nullptr},
      {"promise fulfilled false", R"(test("t", || js_promise_resolve(false));)", false,
       "assertion failed"},
      {"promise rejected", R"(test("t", || js_promise_reject("nope"));)", false, "nope"},
      {"assert_eq texts", R"(assert_eq("1", 1);)", false, "assert_eq failed: \"1\" != 1"},
      {"assert_eq numbers", R"(assert_eq(1, 1.0);)", true, nullptr},
      {"assert false", R"(assert(false);)", false, "assert(false)"},
      {"assert message", R"(assert(false, "why");)", false, "why"},
      {"skip_test", R"(skip_test("slow");)", true, nullptr},
  };
  for (const auto &c : cases) {
    auto run = run_script(c.script, ScriptKind::tests);
    ASSERT_FALSE(run.result.test_results.empty()) << c.name;
    const auto &row = run.result.test_results.front();
    EXPECT_EQ(row.passed, c.passed) << c.name;
    EXPECT_EQ(row.error.value_or("<none>"), c.error ? c.error : "<none>") << c.name;
  }
}

// A failed assert stops the script and counts once: its own row, no second row for the stop.
// An error after a caught assert is still the script's own failure.
TEST(ScriptTests, FailedAssertStopsTheScriptAndCountsOnce) {
  struct Case {
    const char *script;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {R"(assert(false, "stop here"); test("after", true);)", {"assert: stop here"}},
      {R"(assert(false);)", {"assert: assert(false)"}},
      {R"(assert_eq(1, 2);)", {"assert_eq: assert_eq failed: 1 != 2"}},
      {R"(try { assert(false) } catch { } let q = nope;)",
       {"assert: assert(false)", "tests script"}},
  };
  for (const auto &c : cases) {
    auto run = run_script(c.script, ScriptKind::tests);
    std::vector<std::string> rows;
    for (const auto &r : run.result.test_results)
      rows.push_back(r.name == "tests script" ? r.name : r.name + ": " + r.error.value_or(""));
    EXPECT_EQ(rows, c.rows) << c.script;
  }
}

TEST(ScriptTests, APendingTestKeepsItsRowWhenTheFinalDrainFails) {
  auto run = run_script(R"(test("t", |done| {}); js_set_timeout(|| throw "boom", 0, []);)",
                        ScriptKind::tests);
  ASSERT_EQ(run.result.test_results.size(), 2u);
  EXPECT_EQ(run.result.test_results[0].error, "the test is still running");
  EXPECT_EQ(run.result.test_results[1].name, "tests script");
}

// Bruno lists a test by the top-level await it was registered after, then by the awaits its
// body made (a failing body first), then by registration.
TEST(ScriptTests, BrunoTestsAreListedByAwaitsThenWeight) {
  const char *script = R"(
test("A two awaits", async function () { await 1; await 2; });
test("B sync", function () {});
test("C one await", async function () { await 1; });
await Promise.resolve(1);
test("D after the top await", function () {});
test("E fails", function () { throw new Error("x"); });
)";
  auto run = run_script(script, ScriptKind::tests, nullptr, {}, selvor::ScriptSyntax::bruno);
  std::vector<std::string> names;
  for (const auto &row : run.result.test_results)
    names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B sync", "C one await", "A two awaits", "E fails",
                                             "D after the top await"}));
}

TEST(ScriptLimits, OperationsAllowedBeforeTheRequestAreTooManyAfterIt) {
  const char *loop = "let n = 0; for i in 0..40000 { n += 1; } n";
  auto before = run_script(loop, ScriptKind::before_request);
  EXPECT_FALSE(before.result.error) << *before.result.error;
  auto after = run_script(loop, ScriptKind::after_response);
  ASSERT_EQ(after.result.test_results.size(), 1u);
  EXPECT_EQ(after.result.test_results[0].name, "after-response script");
  EXPECT_NE(after.result.test_results[0].error->find("Too many operations"), std::string::npos)
      << *after.result.test_results[0].error;
}

// The loop's own count, from an engine that counts without a limit.
std::uint64_t operations_of(const std::string &code) {
  scrivel::Engine engine;
  std::uint64_t ops = 0;
  engine.on_progress = [&](std::uint64_t n) -> std::optional<scrivel::Dynamic> {
    ops = n;
    return std::nullopt;
  };
  EXPECT_TRUE(engine.eval(code).has_value());
  return ops;
}

TEST(ScriptLimits, OneHundredFiftyThousandOperationsPassBeforeTheRequestAndFailAfterIt) {
  const std::string loop = "let n = 0; for i in 0..50000 { n += 1; } n";
  const std::uint64_t ops = operations_of(loop);
  EXPECT_GE(ops, 150000u);
  EXPECT_LT(ops, 151000u);
  auto before = run_script(loop, ScriptKind::before_request);
  EXPECT_FALSE(before.result.error) << *before.result.error;
  for (ScriptKind kind : {ScriptKind::after_response, ScriptKind::tests}) {
    auto after = run_script(loop, kind);
    ASSERT_EQ(after.result.test_results.size(), 1u);
    EXPECT_NE(after.result.test_results[0].error->find("Too many operations"), std::string::npos)
        << *after.result.test_results[0].error;
  }
}

TEST(ScriptLimits, RequestFunctionsExistOnlyBeforeTheRequest) {
  EXPECT_FALSE(run_script(R"(set_header("a", "b");)").result.error);
  auto after = run_script(R"(set_header("a", "b");)", ScriptKind::after_response);
  EXPECT_NE(first_error(after).find("Function not found"), std::string::npos) << first_error(after);
  auto index = run_script(R"(test_index())");
  EXPECT_NE(first_error(index).find("Function not found"), std::string::npos);
  auto counted =
      run_script(R"(test("a", true); test("b", true); log(test_index());)", ScriptKind::tests);
  EXPECT_EQ(counted.result.console_lines.at(0), "2");
}

TEST(ScriptLimits, GrowingValuesStopAtTheirCeilingsInsteadOfTakingMemory) {
  struct Case {
    const char *script;
    const char *error;
  };
  const Case cases[] = {
      {R"(let s = "0123456789"; loop { s += s; })", "too large"},
      // Lists of big strings meet the bound of what a run holds before their own limits.
      {R"(let a = []; let s = "0123456789"; for i in 0..20 { s += s; } loop { a.push(s + "x"); })",
       "more than 64 MB"},
      {R"(let m = #{}; let s = "0123456789"; for i in 0..20 { s += s; } for i in 0..9 { m[`k${i}`] = s + "x"; })",
       "more than 64 MB"},
  };
  for (const auto &c : cases) {
    auto run = run_script(c.script, ScriptKind::tests);
    EXPECT_NE(first_error(run).find(c.error), std::string::npos)
        << c.script << ": " << first_error(run);
  }
}

struct BoundCase {
  const char *script;
  selvor::ScriptSyntax syntax;
  ScriptKind kind;
  const char *error; // "" when the run is within the bound
};

// Each script runs on an empty response: within the bound its one test passes; past it the run
// stops with the error, and a tests script's last row is named after the script.
void check_bound_cases(std::span<const BoundCase> cases) {
  for (const auto &c : cases) {
    selvor::script::ExchangeResponse response;
    response.status = 200;
    response.body_text = "{}";
    auto run = run_script(c.script, c.kind, nullptr, response, c.syntax);
    if (*c.error == 0) {
      ASSERT_EQ(run.result.test_results.size(), 1u) << c.script << ": " << first_error(run);
      EXPECT_TRUE(run.result.test_results[0].passed) << c.script << ": " << first_error(run);
      continue;
    }
    EXPECT_EQ(first_error(run), c.error) << c.script;
    if (c.kind == ScriptKind::tests) {
      ASSERT_FALSE(run.result.test_results.empty()) << c.script;
      EXPECT_EQ(run.result.test_results.back().name, "tests script") << c.script;
    }
  }
}

// Each value stays under its own limit; together they pass what one run may hold.
TEST(ScriptLimits, TheValuesOfARunTogetherStopAtSixtyFourMegabytes) {
  using selvor::ScriptSyntax;
  using Case = BoundCase;
  constexpr const char *stopped =
      "Script terminated: the script's values hold more than 64 MB of text";
  const std::string before = std::string("before-request script: ") + stopped;
  const Case cases[] = {
      {R"(let s = "0123456789"; for i in 0..22 { s += s; }
let a = s + "1"; let b = s + "2"; let c = s + "3"; let d = s + "4"; let e = s + "5";)",
       ScriptSyntax::scrivel, ScriptKind::tests, stopped},
      {R"(const s = "x".repeat(20 * 1024 * 1024);
const kept = [s + "1", s + "2", s + "3", s + "4"];
pm.test("never reached", () => {});)",
       ScriptSyntax::postman, ScriptKind::tests, stopped},
      // A try/catch of the script does not swallow the stop.
      {R"(let kept = [];
try { for (let i = 0; i < 5; i++) kept.push("y".repeat(20 * 1024 * 1024) + i); } catch (e) {}
test("never reached", () => {});)",
       ScriptSyntax::bruno, ScriptKind::tests, stopped},
      {R"(const parts = []; for (let i = 0; i < 5; i++) parts.push("z".repeat(20000000) + i);)",
       ScriptSyntax::postman, ScriptKind::before_request, before.c_str()},
      // Growth through calls that chain on their Map or Set is measured as the receiver's.
      {R"(const m = new Map();
for (let i = 0; i < 5; i++) m.set(i, "q".repeat(20 * 1024 * 1024) + i).set("k" + i, 1);
pm.test("never reached", () => {});)",
       ScriptSyntax::postman, ScriptKind::tests, stopped},
      {R"(const s = new Set();
for (let i = 0; i < 5; i++) s.add("q".repeat(20 * 1024 * 1024) + i).add(i);
pm.test("never reached", () => {});)",
       ScriptSyntax::postman, ScriptKind::tests, stopped},
      // What is freed is no longer held: ten 20 MB values, one at a time.
      {R"(let n = 0; for (let i = 0; i < 10; i++) { let s = "w".repeat(20 * 1024 * 1024); n += s.length; }
pm.test("held one at a time", () => { pm.expect(n).to.equal(10 * 20 * 1024 * 1024); });)",
       ScriptSyntax::postman, ScriptKind::tests, ""},
  };
  check_bound_cases(cases);
}

// Many arrays and objects, each far under its own limit, that together pass what one run may
// hold: stopped between operations, the error naming the script.
TEST(ScriptLimits, TheArraysAndMapsOfARunTogetherStopAtSixteenMillionItems) {
  using selvor::ScriptSyntax;
  using Case = BoundCase;
  constexpr const char *stopped =
      "Script terminated: the script's values hold more than 16 million array and map items";
  const std::string before = std::string("before-request script: ") + stopped;
  const Case cases[] = {
      // Each value under its own limit of 8 million items at every depth.
      {R"(fn grow() { let a = []; a.pad(5000000, 0); a }
let a = grow(); let b = grow(); let c = grow(); let d = grow();)",
       ScriptSyntax::scrivel, ScriptKind::tests, stopped},
      {R"(const a = new Array(6000000), b = new Array(6000000), c = new Array(6000000);
pm.test("never reached", () => {});)",
       ScriptSyntax::postman, ScriptKind::tests, stopped},
      {R"(const a = new Array(6000000), b = new Array(6000000), c = new Array(6000000);
pm.variables.set("never", "reached");)",
       ScriptSyntax::postman, ScriptKind::before_request, before.c_str()},
      // Objects count as their entries and their places: half a million small ones tip the run.
      {R"(const a = new Array(8000000); const b = new Array(8000000);
const text = "[" + '{"k":1},'.repeat(499999) + '{"k":1}]'; let doc = [];
try { doc = JSON.parse(text); } catch (e) {}
test("never reached", () => {});)",
       ScriptSyntax::bruno, ScriptKind::tests, stopped},
      // What is freed is no longer held: twenty arrays of a million, one at a time.
      {R"(let n = 0; for (let i = 0; i < 20; i++) { const a = new Array(1000000); n += a.length; }
pm.test("held one at a time", () => { pm.expect(n).to.equal(20000000); });)",
       ScriptSyntax::postman, ScriptKind::tests, ""},
  };
  check_bound_cases(cases);
}

// A 50 MB JSON body of small objects (about six million slots a parse) is parsed by the
// script itself twice over within the run's bounds.
TEST(ScriptLimits, AFiftyMegabyteJsonBodyIsParsedWholeWithinTheBounds) {
  selvor::script::ExchangeResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", "application/json"}};
  std::string body;
  body.reserve((50u << 20) + 128);
  body = "{\"items\":[";
  for (std::size_t i = 0; body.size() < (50u << 20); ++i)
    body +=
        fmt::format("{}{{\"id\":{},\"name\":\"item {}\",\"tags\":[\"a\",\"b\"],\"price\":{}.5}}",
                    i ? "," : "", i, i, i % 1000);
  body += "]}";
  response.size = body.size();
  response.body_text = std::move(body);
  auto run = run_script(R"(let a = parse_json(res.text); let b = parse_json(res.text);
test("read", a.items.len() > 700000 && a.items.len() == b.items.len());)",
                        ScriptKind::tests, nullptr, response, selvor::ScriptSyntax::scrivel);
  ASSERT_EQ(run.result.test_results.size(), 1u) << first_error(run);
  EXPECT_TRUE(run.result.test_results[0].passed) << first_error(run);
}

// The response a script reads is the exchange's, not the run's own: a 50 MB body passes.
TEST(ScriptLimits, TheResponseBodyIsNotCountedAsTheRunsValues) {
  selvor::script::ExchangeResponse response;
  response.status = 200;
  response.body_text = std::string(50u << 20, 'b');
  auto run = run_script(R"(const t = pm.response.text(); const u = responseBody;
pm.test("read", () => { pm.expect(t.length + u.length).to.equal(100 * 1024 * 1024); });)",
                        ScriptKind::tests, nullptr, response, selvor::ScriptSyntax::postman);
  ASSERT_EQ(run.result.test_results.size(), 1u) << first_error(run);
  EXPECT_TRUE(run.result.test_results[0].passed) << first_error(run);
}

// A send runs its scripts on a worker thread with the default stack.
TEST(ScriptLimits, TheDeepestScriptTheLimitsAllowFitsAWorkerThread) {
  std::string nested = "1";
  for (int i = 0; i < 30; ++i)
    nested = fmt::format("({} + 1)", nested);
  std::string code = "fn down(n) { if n == 0 { 0 } else { down(n - 1) + 1 } }\n"
                     "let a = down(90);\nlet b = " +
                     nested +
                     ";\nlog(a + b);\n"
                     "fn forever(n) { forever(n + 1) }\nforever(0);";
  ScriptRun run;
  std::thread worker([&] { run = run_script(code); });
  worker.join();
  ASSERT_EQ(run.result.console_lines.size(), 1u) << first_error(run);
  EXPECT_EQ(run.result.console_lines[0], "121");
  EXPECT_NE(first_error(run).find("Stack overflow"), std::string::npos) << first_error(run);
}

TEST(ScriptLimits, ARunStopsAtItsDeadlineAndWhenTheSendIsCancelled) {
  auto store = selvor::new_variable_scopes();
  ChainContext chain;
  chain.store = store;
  chain.base.control = std::make_shared<RunControl>(std::chrono::milliseconds(200));
  selvor::RuntimeScript script{ScriptKind::before_request,
                               "js_set_timeout(|| log(\"late\"), 3600000, []);",
                               selvor::ScriptSyntax::scrivel};
  auto start = std::chrono::steady_clock::now();
  auto outcome = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_TRUE(outcome.result.error);
  EXPECT_NE(outcome.result.error->find(deadline_text), std::string::npos) << *outcome.result.error;

  chain.base.control = std::make_shared<RunControl>();
  std::thread canceller([control = chain.base.control] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    control->cancel();
  });
  script.code = "loop { sleep(1000); }";
  outcome = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  canceller.join();
  ASSERT_TRUE(outcome.result.error);
  EXPECT_NE(outcome.result.error->find(cancelled_text), std::string::npos) << *outcome.result.error;
}

TEST(ScriptLimits, ImportsAreRefusedWithoutACollectionFolder) {
  auto run = run_script(R"(import "/etc/passwd" as p;)");
  ASSERT_TRUE(run.result.error);
  EXPECT_NE(run.result.error->find("Module not found"), std::string::npos) << *run.result.error;
}

} // namespace
