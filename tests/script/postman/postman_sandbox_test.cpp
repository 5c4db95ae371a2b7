// The Postman sandbox's globals beside pm: the legacy `postman` object and its warnings, the
// legacy snapshots.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

ScriptRun postman_run(const std::string &code) {
  return run_script(code, ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
}

TEST(PostmanLegacy, InterfaceWritesThroughAndWarnsOncePerName) {
  const ScriptRun run = postman_run(R"(
postman.setEnvironmentVariable("a", 1);
postman.setEnvironmentVariable("b", { x: 1 });
postman.setGlobalVariable("g", "");
console.log(pm.environment.get("a"), pm.environment.get("b"), postman.getEnvironmentVariable("a"));
console.log(environment.a, JSON.stringify(pm.globals.get("g")));
postman.clearEnvironmentVariables();
console.log(pm.environment.has("a"), environment.a);
postman.setNextRequest("next one");
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  // newman 6.2.2 warns on the first read of any member of `postman`, naming setNextRequest.
  const std::vector<std::string> want = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead.",
      "1 [object Object] 1",
      "[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.", "1 \"\"",
      "false undefined"};
  EXPECT_EQ(run.result.console_lines, want);
  EXPECT_EQ(run.result.next.name, "next one");
}

// The member is read before the call's arguments run: an argument that throws (a field of an
// answer that lacks it) leaves the warning on the console, as newman 6.2.2 prints it.
TEST(PostmanLegacy, TheWarningComesBeforeTheArgumentsRun) {
  const ScriptRun run = postman_run(R"(
const body = {};
postman.setEnvironmentVariable("id", body.d.Id);
)");
  EXPECT_EQ(first_error(run), "TypeError: Cannot read properties of undefined (reading 'Id')");
  const std::vector<std::string> want = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead."};
  EXPECT_EQ(run.result.console_lines, want);
}

// The legacy globals are made only for a script that names one: whichever it names first, it
// reads what the run began with, the snapshots too.
TEST(PostmanLegacy, GlobalsReadAsTheRunBeganWhicheverIsNamedFirst) {
  selvor::script::ExchangeResponse response;
  response.status = 201;
  response.status_text = "Created";
  response.headers = {{"Content-Type", "application/json"}, {"Set-Cookie", "s=1"}};
  response.body_text = R"({"ok":true})";
  response.size = response.body_text.size();
  response.duration_ms = 12;
  struct Case {
    const char *code;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      // newman 6.2.2 warns on the first read of responseCode, not of the plain values.
      {"console.log(responseCode.code, responseCode.name, responseBody, responseTime);",
       {"[WARN] Using \"responseCode\" is deprecated. Use \"pm.response.code\" instead.",
        "201 Created {\"ok\":true} 12"}},
      {"console.log(JSON.stringify(responseCode));",
       {R"({"name":"Created","detail":"Created","code":201,"standardName":"Created"})"}},
      {"console.log(JSON.stringify(responseHeaders), iteration, typeof tests);",
       {R"({"Content-Type":"application/json","Set-Cookie":"s=1"} 0 object)"}},
      {"console.log(request.method, JSON.stringify(request.headers), JSON.stringify(data));",
       {"[WARN] Using \"request\" is deprecated. Use \"pm.request\" instead.", "GET {} {}"}},
      {"console.log(typeof data, data.name);",
       {"[WARN] Using \"data\" is deprecated. Use \"pm.iterationData\" instead.",
        "object undefined"}},
      {"console.log(typeof postman, typeof environment, typeof globals, typeof cheerio);",
       {"object object object function"}},
      {"iteration = iteration + 1; responseCode.code = 5; console.log(iteration, "
       "responseCode.code);",
       {"[WARN] Using \"responseCode\" is deprecated. Use \"pm.response.code\" instead.", "1 5"}},
      {"const f = () => environment.a; pm.environment.set('a', 'x'); console.log(f());",
       {"[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.",
        "undefined"}},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case &c : cases) {
      const ScriptRun run =
          run_script(c.code, ScriptKind::tests, nullptr, response, ScriptSyntax::postman);
      ASSERT_FALSE(run.result.error) << *run.result.error;
      EXPECT_EQ(run.result.console_lines, c.printed) << c.code;
    }
  const ScriptRun tests =
      run_script(R"(tests["legacy"] = responseCode.code === 201; tests["no"] = false;)",
                 ScriptKind::tests, nullptr, response, ScriptSyntax::postman);
  ASSERT_EQ(tests.result.test_results.size(), 2u);
  EXPECT_EQ(tests.result.test_results[0].name, "legacy");
  EXPECT_TRUE(tests.result.test_results[0].passed);
  EXPECT_FALSE(tests.result.test_results[1].passed);
}

// The snapshots are taken as the script starts: a change through pm does not reach them, and
// listing one before any read shows its entries; only `postman`'s writes go to both (false
// kept as it is, as newman keeps it).
TEST(PostmanLegacy, SnapshotsHoldTheTiersAsTheScriptStarts) {
  auto store = selvor::new_variable_scopes();
  store->update([](selvor::VariableScopes &s) {
    s.environment.set("n", "7");
    s.global.set("g", "G");
  });
  const ScriptRun run = run_script(R"(
console.log(JSON.stringify(globals), Object.keys(environment).join(","));
pm.environment.set("n", "changed"); pm.globals.set("h", "new");
console.log(environment.n, globals.h);
postman.setEnvironmentVariable("f", false);
console.log(JSON.stringify(environment.f), JSON.stringify(pm.environment.get("f")));
)",
                                   ScriptKind::tests, store, {}, ScriptSyntax::postman);
  ASSERT_FALSE(run.result.error) << *run.result.error;
  const std::vector<std::string> want = {
      R"({"g":"G"} n)",
      "[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.",
      "[WARN] Using \"globals\" is deprecated. Use \"pm.globals\" instead.", "7 undefined",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead.",
      "false false"};
  EXPECT_EQ(run.result.console_lines, want);
}

// The scripts of one scope share a run: a later script that first names a legacy global gets
// the one an earlier script changed, not a new one.
TEST(PostmanLegacy, ALaterScriptOfTheScopeSharesTheEarliersGlobals) {
  using selvor::script::ScriptScopeRecord;
  ScriptScopeRecord own;
  for (const char *code : {R"(postman.setEnvironmentVariable("a", "1"); environment.b = "mine";
iteration = 9; tests["first"] = true;)",
                           R"(console.log(environment.a, environment.b, iteration);
tests["second"] = globals.g === undefined;)"})
    own.scripts.push_back(
        selvor::RuntimeScript{ScriptKind::before_request, code, ScriptSyntax::postman});
  selvor::script::ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  selvor::RequestState request;
  auto result = selvor::script::run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(result) << result.error();
  const std::vector<std::string> want = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead.",
      "[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.",
      "[WARN] Using \"tests\" is deprecated. Use \"pm.test()\" instead.", "1 mine 9",
      "[WARN] Using \"globals\" is deprecated. Use \"pm.globals\" instead."};
  EXPECT_EQ(result->console_lines, want);
  std::vector<std::string> names;
  for (const auto &t : result->test_results)
    names.push_back(t.name + (t.passed ? " passed" : " failed"));
  EXPECT_EQ(names, (std::vector<std::string>{"first passed", "second passed"}));
  EXPECT_EQ(*chain.store->snapshot()->environment.find("a"), "1");
}

// A name a script assigns without declaring it is read by the later scripts that share the
// run's sandbox globals, as newman keeps one sandbox for a run, and its array is the same
// one; a var stays the script's own, and without shared globals each script has its own.
TEST(PostmanRuns, UndeclaredNamesLiveForTheScriptsOfTheRun) {
  using namespace selvor::script;
  const auto console = [](const std::shared_ptr<SandboxGlobals> &shared, const char *code) {
    ScriptScopeRecord own;
    own.scripts.push_back(
        selvor::RuntimeScript{ScriptKind::before_request, code, ScriptSyntax::postman});
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    chain.base.sandbox_globals = shared;
    selvor::RequestState request;
    auto result = run_pre_request_chain({}, own, request, chain);
    EXPECT_TRUE(result && result->test_results.empty());
    return result ? result->console_lines : std::vector<std::string>{};
  };
  const auto shared = std::make_shared<SandboxGlobals>();
  console(shared, "count = 1; seen = [1]; var mine = 1;");
  EXPECT_EQ(
      console(shared, "seen.push(2); count += 1; console.log(count, seen.length, typeof mine);"),
      std::vector<std::string>{"2 2 undefined"});
  EXPECT_EQ(console(shared, "console.log(count, seen.join(\",\"));"),
            std::vector<std::string>{"2 1,2"});
  EXPECT_EQ(console(nullptr, "console.log(typeof count);"), std::vector<std::string>{"undefined"});
}

// A Postman run's plain constants are pushed for the first script that names one, with the
// values they had from the start; `data` is the data row's map, not the legacy snapshot of that
// name, and a script's global of one of these names is its own.
TEST(PostmanRuns, ThePlainConstantsReadAsBeforeWhenNamed) {
  selvor::script::ExchangeResponse response;
  response.status = 201;
  response.status_text = "Created";
  response.headers = {{"Set-Cookie", "s=1; Path=/"}};
  response.body_text = R"({"ok":true})";
  struct Case {
    const char *code;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"console.log(res.status, res.statusText, JSON.stringify(cookies), req.method);",
       {R"(201 Created {"s":"1"} GET)"}},
      {"console.log(info.eventName, info.iteration, JSON.stringify(data));", {"tests 0 {}"}},
      {"res = 1; console.log(res === 1, typeof res);", {"true number"}},
      {"\"use sandbox2\"; console.log(typeof req, typeof res, res.status);", {"object object 201"}},
  };
  for (const Case &c : cases) {
    const ScriptRun run =
        run_script(c.code, ScriptKind::tests, nullptr, response, ScriptSyntax::postman);
    ASSERT_FALSE(run.result.error) << *run.result.error;
    EXPECT_EQ(run.result.console_lines, c.printed) << c.code;
    EXPECT_EQ(first_error(run), "") << c.code;
  }
}

// pm's members are made at their first read: every read gives the one object, which reads
// what the run began with, and the legacy interface writes through to it.
TEST(PmRoot, EachMemberIsOneObjectMadeAtItsFirstRead) {
  const ScriptRun run = postman_run(R"(
const names = ['environment', 'globals', 'collectionVariables', 'variables', 'iterationData',
  'execution', 'info', 'cookies', 'vault', 'visualizer'];
console.log(names.map((n) => pm[n] === pm[n] && typeof pm[n]).join(','));
pm.environment.set('a', '1');
pm.variables.set('v', 2);
console.log(pm.environment.get('a'), pm.variables.get('v'), pm.info.eventName, pm.info.iteration,
  JSON.stringify(pm.execution.location), pm.cookies.count(), Object.keys(pm).join(','));
postman.setGlobalVariable('g', 'x');
console.log(pm.globals.get('g'), pm.globals === pm.globals);
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  const std::vector<std::string> want = {
      "object,object,object,object,object,object,object,object,object,object",
      "1 2 test 0 [] 0 info,vault,globals,environment,collectionVariables,variables,"
      "iterationData,request,response,cookies,visualizer,sendRequest,execution,test,expect",
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead.",
      "x true"};
  EXPECT_EQ(run.result.console_lines, want);
}

// Surplus arguments are dropped as in JavaScript, up to the most a native function takes.
TEST(PmRoot, MethodsAndBoundMethodsTakeSurplusArguments) {
  const ScriptRun run = postman_run(R"(
pm.environment.set('k', 'v');
const get = pm.environment.get;
console.log(pm.environment.get('k', 1, 2, 3, 4), get('k', 1, 2, 3), get('k'));
console.log(pm.request.url.toString(false, 1, 2, 3, 4) === String(pm.request.url));
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  const std::vector<std::string> want = {"v v v", "true"};
  EXPECT_EQ(run.result.console_lines, want);
}

// A script that opts out is warned about no legacy name, also where one still answers.
TEST(PostmanLegacy, OptingOutLeavesTheLegacyNamesUndefined) {
  const ScriptRun run = postman_run(R"("use sandbox2";
try { postman.setEnvironmentVariable("a", 1); } catch (e) { console.log(e.name); }
console.log(pm.environment.has("a"), CryptoJS.MD5("a").toString().length, _.VERSION);)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"ReferenceError", "false 32 3.10.2"}));
}

// newman's sandbox hands the console a copy of each value: a function inside an object is its
// text, one without a name "[Function]", an error the object { type, name, message }, -0 is 0
// (the lines newman 6.2.2 prints).
TEST(PostmanConsole, ValuesReachTheConsoleAsTheSandboxCopiesThem) {
  const ScriptRun run = postman_run(R"(
console.log([function f() {}, () => 1], { h: () => 2 }, () => 3);
console.log(new TypeError("t"), { e: new Error("inner") });
class MyErr extends Error { constructor(m) { super(m); this.name = "MyErr"; } }
const coded = new Error("with code"); coded.code = 42;
console.log(new MyErr("mine"), coded);
console.log(-0, [-0], { z: -0 }, 0);)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{
                "[ '[Function: f]', '[Function]' ] { h: '[Function: h]' } [Function]",
                "{ type: 'Error', name: 'TypeError', message: 't' } { e: { type: 'Error', "
                "name: 'Error', message: 'inner' } }",
                "{ type: 'Error', name: 'MyErr', message: 'mine' } { type: 'Error', name: "
                "'Error', message: 'with code' }",
                "0 [ 0 ] { z: 0 } 0"}));
}

// A moment is copied as its JSON text too, the ISO time (quoted inside an object).
TEST(PostmanConsole, AMomentReachesTheConsoleAsItsJsonText) {
  const ScriptRun run = postman_run(R"(
const moment = require("moment");
console.log(moment.utc(0), { m: moment(86400000) });)");
  ASSERT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            std::vector<std::string>{"1970-01-01T00:00:00.000Z { m: '1970-01-02T00:00:00.000Z' }"});
}

// The legacy `_` is the lodash the old sandbox bundled; a script's own `_` is its own.
TEST(PostmanLegacy, LodashGlobalNamesItsOlderVersion) {
  const ScriptRun run = postman_run(R"(
console.log(_.VERSION, typeof _.VERSION);
function own() { const _ = { VERSION: "mine" }; return _.VERSION; }
console.log(own());)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{
                "[WARN] Using \"_\" is deprecated. Use \"require('lodash')\" instead.",
                "3.10.2 string", "mine"}));
}

// A name assigned without a declaration is a global of the sandbox: its array or object is one
// object for every read, so a function that pushes or sets a member changes the global; the
// value handed in and the assignment's own value stay apart from it (node prints the first line
// too; it would share the other two).
TEST(PostmanGlobals, AnArrayOrObjectOfAGlobalIsOneObjectForEveryRead) {
  const ScriptRun run = postman_run(R"(
list = [];
function add(x) { list.push(x); }
add(1); add(2);
m = {a: 1};
const alias = m;
alias.b = 2;
console.log(list.length, JSON.stringify(m));
let given = [1];
g = given;
given.push(2);
const back = (g2 = [5]);
back.push(6);
console.log(JSON.stringify(g), JSON.stringify(g2));
)");
  ASSERT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{R"(2 {"a":1,"b":2})", "[1] [5]"}));
}

// Results come in the order tests finish; the index counts every test begun, finished or not.
TEST(PmTests, ResultsComeAsTestsFinishAndTheIndexCountsEveryStart) {
  const ScriptRun run = postman_run(R"(
pm.test("late", (done) => setTimeout(() => done("failed text"), 0));
pm.test("inside", () => console.log("inside", pm.test.index()));
pm.test("never done", (done) => {});
pm.test.skip("skipped");
pm.test.skip(3);
pm.test(undefined);
pm.test("thrown", () => { throw new Error("bad"); });
pm.test("number", (done) => done(42));
console.log("after", pm.test.index());
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"inside 2", "after 8"}));
  std::vector<std::string> rows;
  for (const auto &t : run.result.test_results)
    rows.push_back(t.name +
                   (t.skipped  ? " skipped"
                    : t.passed ? " passed"
                               : " failed ") +
                   t.error.value_or(""));
  EXPECT_EQ(rows, (std::vector<std::string>{"inside passed", "skipped skipped", "3 skipped",
                                            "undefined passed", "thrown failed Error: bad",
                                            "number failed 42", "late failed failed text"}));
}

// Only a throw fails a test whose function takes no done: a false or falsy value it returns
// leaves it passed. (A returned promise is waited for: tests/fixtures/script/chai/async_functions.)
TEST(PmTests, AFunctionsReturnedValueNeverFailsItsTest) {
  const ScriptRun run = postman_run(R"(
pm.test("false", () => false);
pm.test("zero", function () { return 0; });
pm.test("empty", () => "");
pm.test("expect", () => { pm.expect(1).to.equal(2); });
pm.test("unknown name", () => { missingName(); });
console.log("after");
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, std::vector<std::string>{"after"});
  std::vector<std::string> rows;
  for (const auto &t : run.result.test_results)
    rows.push_back(t.name + (t.passed ? " passed" : " failed ") + t.error.value_or(""));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "false passed", "zero passed", "empty passed",
                      "expect failed AssertionError: expected 1 to equal 2",
                      "unknown name failed ReferenceError: missingName is not defined"}));
}

// A thrown value that is no error has neither name nor message; a call of what is no function
// names the callee as String() shows it, also outside a test and in Bruno's scripts.
TEST(PmTests, AThrowOfNoErrorAndACallOfNoFunctionReadAsTheirTexts) {
  const ScriptRun run = postman_run(R"(
pm.test("string", () => { throw "boom"; });
pm.test("undefined called", () => { undefined(); });
pm.test("null called", () => { null(); });
pm.test("missing method", () => { const o = {}; o.f(); });
try { undefined(); } catch (e) { console.log(e.message); }
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, std::vector<std::string>{"undefined is not a function"});
  std::vector<std::string> rows;
  for (const auto &t : run.result.test_results)
    rows.push_back(t.name + ": " + t.error.value_or("passed"));
  EXPECT_EQ(rows,
            (std::vector<std::string>{"string: undefined: undefined",
                                      "undefined called: TypeError: undefined is not a function",
                                      "null called: TypeError: null is not a function",
                                      "missing method: TypeError: o.f is not a function"}));
  const ScriptRun bruno = run_script("try { undefined(); } catch (e) { console.log(e.message); }",
                                     ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  ASSERT_FALSE(bruno.result.error) << *bruno.result.error;
  EXPECT_EQ(bruno.result.console_lines, std::vector<std::string>{"undefined is not a function"});
}

TEST(ScriptRandom, RandomIntStaysWithinItsBounds) {
  const ScriptRun run = run_script(R"(
let low = false; let high = false;
for i in 0..400 {
  let v = random_int(3, 1);
  if v < 1 || v > 3 { throw "out of range: " + v; }
  if v == 1 { low = true; }
  if v == 3 { high = true; }
}
if !low || !high { throw "a bound never came"; }
if random_int(5, 5) != 5 { throw "one value"; }
let wide = random_int(-9223372036854775807 - 1, 9223372036854775807);
log("ok");
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, std::vector<std::string>{"ok"});
}

} // namespace

namespace {

// set's third argument turns the value into the type it names before it is stored.
TEST(PmVariableScope, SetStoresTheValueAsItsTypeSays) {
  const ScriptRun run = postman_run(R"(
pm.globals.set("b", 0, "boolean"); pm.globals.set("s", 5, "STRING");
pm.globals.set("n", "42", { type: "number" }); pm.globals.set("o", { a: 1 }, "object");
pm.globals.set("t", "x", "object"); pm.globals.set("k", 7);
console.log(["b", "s", "n", "o", "t", "k"].map(k => typeof pm.globals.get(k) + " " + JSON.stringify(pm.globals.get(k))).join(", "));
const own = new (require("postman-collection").VariableScope)();
own.set("n", "12", "number"); own.set("f", "false", "boolean"); own.set("k", 7);
console.log(typeof own.get("n"), own.get("f"), own.replaceIn("{{n}}/{{f}}/{{k}}/{{none}}"));
)");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"boolean false, string \"5\", number 42, string "
                                      "\"{\\\"a\\\":1}\", string \"x\", number 7",
                                      "number true 12/true/7/{{none}}"}));
}

// The SDK's listing methods on pm's scopes and on one a script builds: the JSON form with each
// value's type, pm.variables' JSON listing only its own, the sync methods both ways.
TEST(PmVariableScope, ListsItsVariablesAsTheSdkDoes) {
  const ScriptRun run = postman_run(R"(
pm.environment.set("n", 5); pm.environment.set("b", true); pm.environment.set("s", "x");
const j = pm.environment.toJSON();
console.log(/^[0-9a-f]{8}-[0-9a-f]{4}-4/.test(j.id), j.id === pm.environment.id, JSON.stringify(j.values));
console.log(JSON.stringify(pm.environment.values));
pm.globals.set("g", 1); pm.variables.set("own", "v");
console.log(JSON.stringify(pm.variables.toJSON().values));
const target = { old: 1 };
console.log(JSON.stringify(pm.environment.syncVariablesTo(target)), JSON.stringify(target));
pm.globals.syncVariablesFrom({ p: 1, q: "two" });
console.log(pm.globals.get("p"), pm.globals.get("q"), pm.globals.mutations.count());
try { pm.globals.variables(); } catch (e) { console.log(e.name, e.message); }
const sdk = require("postman-collection");
const own = new sdk.VariableScope({ values: [{ key: "k", value: 1 }] });
console.log(JSON.stringify(own.toJSON().values), own.id !== pm.environment.id);
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  const std::vector<std::string> want = {
      std::string(R"(true true [{"type":"number","value":5,"key":"n"},)") +
          R"({"type":"boolean","value":true,"key":"b"},{"type":"any","value":"x","key":"s"}])",
      R"([{"value":5,"key":"n"},{"value":true,"key":"b"},{"value":"x","key":"s"}])",
      R"([{"type":"any","value":"v","key":"own"}])",
      R"({"n":5,"b":true,"s":"x"} {"old":1})",
      "1 two 3",
      std::string("Error `VariableScope#variables` has been discontinued, use ") +
          "`VariableScope#syncVariablesTo` instead.",
      R"([{"type":"number","value":1,"key":"k"}] true)"};
  EXPECT_EQ(run.result.console_lines, want);
}

} // namespace

// Runtime members as the sandbox has them: deleting a member of pm.execution or pm.info takes
// it out of the object and its keys, runRequest is listed outside a collection run, Date.UTC()
// names no date, and the CryptoJS global is an object whose members work when read as values.
TEST(PmRuntimeMembers, DeletedMembersGlobalsAndDatesAsTheSandboxGivesThem) {
  struct Case {
    const char *code;
    const char *line;
  } cases[] = {
      {"console.log(Object.keys(pm.execution).join(','))",
       "skipRequest,location,setNextRequest,runRequest"},
      {"delete pm.execution.location; console.log(Object.keys(pm.execution).join(','), typeof "
       "pm.execution.location)",
       "skipRequest,setNextRequest,runRequest undefined"},
      {"delete pm.execution.setNextRequest; console.log(typeof pm.execution.setNextRequest)",
       "undefined"},
      {"delete pm.info.eventName; console.log(Object.keys(pm.info).join(','), pm.info.eventName)",
       "iteration,iterationCount undefined"},
      // A request without a name or an id: both read undefined and are no members.
      {"console.log(typeof pm.info.requestName, typeof pm.info.requestId, JSON.stringify(pm.info))",
       R"(undefined undefined {"eventName":"test","iteration":0,"iterationCount":1})"},
      {"console.log(Date.UTC(), Date.UTC(2020, 1, 1))", "NaN 1580515200000"},
      {"const W = CryptoJS.lib.WordArray; console.log(W.create([0x61626364], 3).toString())",
       "616263"},
      {"const enc = CryptoJS.enc; console.log(enc.Base64.stringify(enc.Utf8.parse('hi')))", "aGk="},
  };
  for (const Case &c : cases) {
    const ScriptRun run = postman_run(c.code);
    EXPECT_EQ(first_error(run), "") << c.code;
    std::string last;
    for (const std::string &line : run.result.console_lines)
      if (!line.starts_with("[WARN]"))
        last = line;
    EXPECT_EQ(last, c.line) << c.code;
  }
}

namespace {

// Ids are drawn when first read; each must still be one UUID per object for the whole run.
TEST(PostmanIds, EachObjectKeepsOneUuid) {
  selvor::script::ExchangeResponse response;
  response.status = 200;
  const ScriptRun run = run_script(R"(
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const objects = [pm.environment, pm.globals, pm.collectionVariables, pm.response];
const ids = objects.map(o => o.id);
console.log(ids.every(id => uuid.test(id)), new Set(ids).size === ids.length);
console.log(objects.every((o, i) => o.id === ids[i]));
console.log(pm.environment.toJSON().id === ids[0], pm.response.toJSON().id === ids[3]);
)",
                                   ScriptKind::tests, nullptr, response, ScriptSyntax::postman);
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"true true", "true", "true true"}));
}

} // namespace

namespace {

// Runs through the same host modules share what their calls resolved to: a script's own
// function of a built-in's name must stay its own, run after run, beside scripts without one.
TEST(PostmanRuns, AScriptsOwnFunctionShadowsTheBuiltInInItsRunsOnly) {
  struct Case {
    const char *code;
    const char *printed;
  };
  const Case cases[] = {
      {"console.log(btoa('a'));", "YQ=="},
      {"function btoa(x) { return 'mine ' + x; }\nconsole.log(btoa('a'));", "mine a"},
      {"console.log(btoa('a'));", "YQ=="},
      {"function btoa(x) { return 'mine ' + x; }\nconsole.log(btoa('a'));", "mine a"},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case &c : cases) {
      const ScriptRun run =
          run_script(c.code, ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
      ASSERT_FALSE(run.result.error) << *run.result.error;
      EXPECT_EQ(run.result.console_lines, std::vector<std::string>{c.printed}) << c.code;
    }
}

} // namespace

// atob and btoa are values of the sandbox as well as names to call.
TEST(PostmanGlobals, AtobAndBtoaAreFunctionValues) {
  const ScriptRun run = postman_run(R"(
console.log(typeof atob, typeof btoa);
const decode = atob, encode = btoa;
console.log(decode(encode("hi")), [ "aGk=" ].map(atob).join());
)");
  ASSERT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"function function", "hi hi"}));
}

// A method of pm's objects read as a value is shown by its own name, as newman shows it.
TEST(PostmanGlobals, AMethodReadAsAValueIsShownByItsName) {
  const ScriptRun run = run_script(
      "console.log(pm.response.json, { f: pm.response.text }, pm.request.headers.get.name);",
      ScriptKind::tests, nullptr, selvor::script::ExchangeResponse{}, ScriptSyntax::postman);
  ASSERT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"[Function: json] { f: '[Function: text]' } get"}));
}

// The snapshots and `tests` answer remove; `tests` is warned about as the other legacy names;
// postman.__execution reaches pm.cookies and is recorded without a warning.
TEST(PostmanLegacy, RemoveTestsWarningAndTheExecutionMember) {
  auto store = selvor::new_variable_scopes();
  store->update([](selvor::VariableScopes &s) { s.environment.set("n", "7"); });
  const ScriptRun run = run_script(R"(
tests["a"] = 1; tests["a"] = 0; tests["b"] = true;
console.log(JSON.stringify(tests), tests.remove("a"), tests.remove("none"), Object.keys(tests).join());
console.log(environment.remove("n"), environment.n, environment.remove("n"));
console.log(typeof postman.__execution.cookies.count);
)",
                                   ScriptKind::tests, store, {}, ScriptSyntax::postman);
  ASSERT_EQ(first_error(run), "");
  const std::vector<std::string> want = {
      "[WARN] Using \"tests\" is deprecated. Use \"pm.test()\" instead.",
      R"({"a":0,"b":true} true true b)",
      "[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.",
      "7 undefined undefined", "function"};
  EXPECT_EQ(run.result.console_lines, want);
  ASSERT_EQ(run.result.test_results.size(), 1u);
  EXPECT_EQ(run.result.test_results[0].name, "b");
}

// tv4, xml2Json and Backbone are values of the legacy sandbox too; called through a variable,
// xml2Json reads XML as its direct call does.
TEST(PostmanLegacy, LibraryGlobalsAreValues) {
  const ScriptRun run = postman_run(R"(
console.log(typeof tv4, typeof xml2Json, typeof Backbone);
const parse = xml2Json;
console.log(JSON.stringify(parse("<a><b> x </b></a>")));
)");
  ASSERT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{
                "object function object",
                "[WARN] Using \"xml2Json\" is deprecated. Use \"require('xml2js')\" instead.",
                R"({"a":{"b":"x"}})"}));
}
