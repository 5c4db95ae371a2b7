// require() of the sandbox's built-in module names in a Postman script.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

TEST(PmRequireModule, BuiltInModulesHaveTheirMembers) {
  struct Case {
    const char *code;
    const char *line;
  };
  const Case cases[] = {
      {R"(console.log(Object.keys(require("buffer")).join(",")))",
       "Buffer,File,Blob,SlowBuffer,atob,btoa,kMaxLength,kStringMaxLength,INSPECT_MAX_BYTES,"
       "constants"},
      {R"(console.log(require("buffer").constants.MAX_STRING_LENGTH))", "536870888"},
      // A listed name with white space around it is an empty module, not a missing one.
      {R"(console.log(JSON.stringify(require(" chai")), JSON.stringify(require("path"))))",
       "{} {}"},
      {R"(console.log(JSON.stringify(require("\tpath\n"))))", "{}"},
      {R"(try { require("left-pad") } catch (e) { console.log(String(e)) })",
       "Error: Cannot find module 'left-pad'"},
  };
  for (const Case &c : cases) {
    const auto run =
        run_script(c.code, selvor::ScriptKind::tests, nullptr, {}, selvor::ScriptSyntax::postman);
    EXPECT_EQ(first_error(run), "") << c.code;
    ASSERT_EQ(run.result.console_lines.size(), 1u) << c.code;
    EXPECT_EQ(run.result.console_lines[0], c.line) << c.code;
  }
}

// require with a name computed as the script runs, and a require called or constructed at once:
// the lines are newman 6.2.2's, but for a library whose calls are translated by name, which
// refuses a computed name aloud (newman loads it).
TEST(PmRequireModule, ComputedNamesAndDirectCalls) {
  struct Case {
    const char *code;
    const char *line;
  };
  const Case cases[] = {
      {R"(const n = "chai"; console.log(typeof require(n).expect))", "function"},
      {R"(const n = "left-" + "pad"; try { require(n) } catch (e) { console.log(String(e)) })",
       "Error: Cannot find module 'left-pad'"},
      {R"(const n = "lodash"; try { require(n) } catch (e) { console.log(String(e)) })",
       "TypeError: require('lodash') with a computed name is not supported in Selvor's scripts"},
      {R"(console.log(JSON.stringify(require('csv-parse/lib/sync')('a,b\nc,d'))))",
       R"([["a","b"],["c","d"]])"},
      {R"(const v = new (require('ajv'))();
console.log(v.validate({ type: "number" }, 5), v.validate({ type: "number" }, "x")))",
       "true false"},
  };
  for (const Case &c : cases) {
    const auto run =
        run_script(c.code, selvor::ScriptKind::tests, nullptr, {}, selvor::ScriptSyntax::postman);
    EXPECT_EQ(first_error(run), "") << c.code;
    ASSERT_EQ(run.result.console_lines.size(), 1u) << c.code;
    EXPECT_EQ(run.result.console_lines[0], c.line) << c.code;
  }
}

} // namespace
