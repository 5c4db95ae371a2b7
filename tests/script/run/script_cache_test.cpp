// The process-wide cache of prepared scripts and the cache of compiled programs.
#include "script/run/script_cache.h"

#include "script/run/compile_js_text.h"
#include "script/run/script_chain.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

// An entry is found by syntax, kind and exact text together. Two calls that agree on all three
// give equal handles, and changing the kind or the text alone gives another entry.
TEST(ScriptCache, EntriesAreSharedByKeyAndEmptiedWhenFull) {
  auto a = compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x')");
  auto b = compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x')");
  EXPECT_EQ(a, b);
  EXPECT_NE(
      a, compiled_script_cache(ScriptSyntax::postman, ScriptKind::before_request, "pm.test('x')"));
  // One trailing space is enough for a separate entry, so the text is not trimmed before the
  // lookup.
  EXPECT_NE(a, compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x') "));
  // Scripts of other syntaxes are prepared by the JavaScript translation.
  EXPECT_TRUE(a->runnable);
  EXPECT_TRUE(a->diagnostics.empty());
  EXPECT_NE(a->text.find("pm_test"), std::string::npos) << a->text;
  // This is a copy of the string, so the last check compares the old handle with text that does
  // not depend on the cache.
  const std::string prepared = a->text;
  // The size, not i, ends the loop, because entries from above or from earlier tests already count
  // toward 128. It ends only because each text is new: "x0", "x1" and so on each add an entry.
  for (int i = 0; compiled_script_cache_size() < 128; ++i)
    compiled_script_cache(ScriptSyntax::bruno, ScriptKind::tests, "x" + std::to_string(i));
  // A new key that meets 128 entries empties the whole cache before it is stored, which leaves 1.
  // Dropping a single old entry would leave 128.
  compiled_script_cache(ScriptSyntax::bruno, ScriptKind::tests, "one more");
  EXPECT_EQ(compiled_script_cache_size(), 1u);
  // Handles taken before the cache was emptied stay valid.
  EXPECT_EQ(a->text, prepared);
}

TEST(ScriptCache, DiagnosticsAreOnlyForOtherSyntaxes) {
  // The cache outlives each test, so the size is compared with its earlier value and not with
  // zero.
  std::size_t before = compiled_script_cache_size();
  EXPECT_TRUE(script_diagnostics({ScriptKind::tests, "let x = ;", ScriptSyntax::scrivel}).empty());
  EXPECT_TRUE(script_diagnostics({ScriptKind::tests, "   ", ScriptSyntax::postman}).empty());
  EXPECT_EQ(compiled_script_cache_size(), before);
  EXPECT_EQ(script_diagnostics({ScriptKind::tests, "bru.x()", ScriptSyntax::bruno}).size(), 1u);
}

} // namespace

namespace {

// Runs a tests script on a response with this status; the first row's error, or "PASS".
std::string status_run(const selvor::RuntimeScript &script, int status) {
  ExchangeResponse response;
  response.status = status;
  response.status_text = "OK";
  // For 404 the body is {"n":404}, so the status and the body change together from run to run.
  response.body_text = R"({"n":)" + std::to_string(status) + "}";
  response.size = response.body_text.size();
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  auto out = run_single_script(script, selvor::RequestState{}, response, chain);
  const auto &rows = out.result.test_results;
  if (rows.empty())
    return "no rows";
  return rows.front().passed ? "PASS" : rows.front().error.value_or("failed");
}

TEST(ProgramCache, ARunTakesTheCompiledTextButSeesItsOwnValues) {
  struct Case {
    ScriptSyntax syntax;
    const char *text;
  };
  // Each script compares the status with the body: a program that kept the first run's
  // values would pass its second run too.
  const Case cases[] = {
      {ScriptSyntax::scrivel, R"(test("same", res.status == 200 && res.body.n == 200);)"},
      {ScriptSyntax::bruno, R"(test("same", () => { expect(res.status).to.equal(200); });)"},
      {ScriptSyntax::postman, R"(pm.test("same", () => { pm.response.to.have.status(200); });)"},
  };
  for (const Case &c : cases) {
    const selvor::RuntimeScript script{ScriptKind::tests, c.text, c.syntax};
    EXPECT_EQ(status_run(script, 200), "PASS") << c.text;
    // The size is read after the first run, which may add a program. The two later runs must add
    // none.
    const std::size_t compiled = compiled_program_cache_size();
    // The failing run sits between two passing ones, so neither a kept pass nor a kept failure
    // could go unnoticed.
    EXPECT_NE(status_run(script, 404), "PASS") << c.text;
    EXPECT_EQ(status_run(script, 200), "PASS") << c.text;
    EXPECT_EQ(compiled_program_cache_size(), compiled) << c.text;
  }
}

TEST(ProgramCache, AnUndefinedNameStaysUndefinedOnEveryRun) {
  const selvor::RuntimeScript script{ScriptKind::tests,
                                     R"(pm.test("first", () => { pm.expect(1).to.equal(1); });
pm.test("reads", () => { pm.expect(notDeclaredAnywhere.x).to.equal(1); });)",
                                     ScriptSyntax::postman};
  for (int run = 0; run < 2; ++run) {
    ExchangeResponse response;
    response.status = 200;
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto rows =
        run_single_script(script, selvor::RequestState{}, response, chain).result.test_results;
    // The error in the second test stays in its own row: the first row still passes and no third
    // row is added. The count must hold before rows[1] is read.
    ASSERT_EQ(rows.size(), 2u) << run;
    EXPECT_TRUE(rows[0].passed) << run;
    EXPECT_EQ(rows[1].error.value_or(""), "ReferenceError: notDeclaredAnywhere is not defined")
        << run;
  }
}

} // namespace
