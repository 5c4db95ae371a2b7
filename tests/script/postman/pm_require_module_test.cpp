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

} // namespace
