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
  const std::vector<std::string> want = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
      "[WARN] Using \"postman.setEnvironmentVariable\" is deprecated. Use \"pm.environment.set()\" "
      "instead.",
      "[WARN] Using \"postman.setGlobalVariable\" is deprecated. Use \"pm.globals.set()\" instead.",
      "[WARN] Using \"postman.getEnvironmentVariable\" is deprecated. Use \"pm.environment.get()\" "
      "instead.",
      "1 [object Object] 1",
      "[WARN] Using \"environment\" is deprecated. Use \"pm.environment\" instead.",
      "1 \"\"",
      "[WARN] Using \"postman.clearEnvironmentVariables\" is deprecated. Use "
      "\"pm.environment.clear()\" instead.",
      "false undefined",
      "[WARN] Using \"postman.setNextRequest\" is deprecated. Use "
      "\"pm.execution.setNextRequest()\" instead."};
  EXPECT_EQ(run.result.console_lines, want);
  EXPECT_EQ(run.result.next.name, "next one");
}

TEST(PostmanLegacy, OptingOutLeavesTheLegacyNamesUndefined) {
  const ScriptRun run = postman_run(R"("use sandbox2";
try { postman.setEnvironmentVariable("a", 1); } catch (e) { console.log(e.name); }
console.log(pm.environment.has("a"));)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"ReferenceError", "false"}));
}

// Results come in the order tests finish; the index counts every test begun, finished or not.
TEST(PmTests, ResultsComeAsTestsFinishAndTheIndexCountsEveryStart) {
  const ScriptRun run = postman_run(R"(
pm.test("late", (done) => setTimeout(() => done("failed text"), 0));
pm.test("inside", () => console.log("inside", pm.test.index()));
pm.test("never done", (done) => {});
pm.test.skip("skipped");
pm.test("thrown", () => { throw new Error("bad"); });
pm.test("number", (done) => done(42));
console.log("after", pm.test.index());
)");
  ASSERT_FALSE(run.result.error) << *run.result.error;
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"inside 2", "after 6"}));
  std::vector<std::string> rows;
  for (const auto &t : run.result.test_results)
    rows.push_back(t.name +
                   (t.skipped  ? " skipped"
                    : t.passed ? " passed"
                               : " failed ") +
                   t.error.value_or(""));
  EXPECT_EQ(rows, (std::vector<std::string>{"inside passed", "skipped skipped",
                                            "thrown failed Error: bad", "number failed 42",
                                            "late failed failed text"}));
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
)");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"boolean false, string \"5\", number 42, string "
                                      "\"{\\\"a\\\":1}\", string \"x\", number 7"}));
}

} // namespace
