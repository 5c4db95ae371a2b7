// What ordinary JavaScript reaches runs to its end as node runs it: nested functions and
// recursion some hundreds deep, JSON a few hundred levels deep, a test script near the size
// cap. Past the bounds a run stops with the limit's name at the script's own line.
#include "script/run_script.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// `n` function declarations, each inside the one before and called there.
std::string nested_functions(int n) {
  std::string inner = "return 42;";
  for (int i = n - 1; i >= 0; --i)
    inner = fmt::format("function f{0}() {{ {1} }} return f{0}();", i, inner);
  return "function outer() { " + inner + " }\nconsole.log(outer());\n";
}

std::string nested_json(int depth) {
  return "const v = JSON.parse('" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') +
         "');\nconsole.log(JSON.stringify(v).length);\n";
}

// Some 5,000 one-line tests, about 445 KB: the size of a generated suite under the cap.
std::string long_test_script(ScriptSyntax syntax) {
  const std::string test = syntax == ScriptSyntax::postman ? "pm.test" : "test";
  const std::string expect = syntax == ScriptSyntax::postman ? "pm.expect" : "expect";
  std::string js = "const body = { list: [1, 2, 3], name: \"n\" };\n";
  for (int i = 0; js.size() < 445 * 1024; ++i)
    js += fmt::format("{}(\"check number {} of the long suite\", () => {{ "
                      "{}(body.list.length).to.equal(3); }});\n",
                      test, i, expect);
  js += "console.log(\"done\");\n";
  return js;
}

TEST(OrdinaryLimits, WhatNodeRunsRunsToItsEnd) {
  const struct {
    const char *name;
    std::string code;
    std::string printed; // node's output
  } cases[] = {
      {"49 nested function declarations", nested_functions(49), "42"},
      {"80 nested function declarations", nested_functions(80), "42"},
      {"recursion 240 deep",
       "function r(n) { return n === 0 ? 0 : 1 + r(n - 1); }\nconsole.log(r(240));\n", "240"},
      {"JSON 129 levels deep", nested_json(129), "258"},
      {"JSON 1000 levels deep", nested_json(1000), "2000"},
      {"a 445 KB test script", "", "done"},
  };
  for (const auto &c : cases)
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const std::string code = c.code.empty() ? long_test_script(syntax) : c.code;
      const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
      EXPECT_EQ(first_error(run), "") << c.name << " as " << enum_text(syntax);
      ASSERT_FALSE(run.result.console_lines.empty()) << c.name << " as " << enum_text(syntax);
      EXPECT_EQ(run.result.console_lines.back(), c.printed)
          << c.name << " as " << enum_text(syntax);
      for (const auto &row : run.result.test_results)
        EXPECT_TRUE(row.passed) << c.name << ": " << row.name << ": " << row.error.value_or("");
    }
}

TEST(OrdinaryLimits, PastTheBoundsARunStopsNamingTheLimitAndTheLine) {
  const struct {
    const char *name;
    std::string code;
    std::string error;
  } cases[] = {
      {"endless recursion", "let x = 1;\nfunction r(n) { return r(n + 1); }\nr(0);\n",
       "Stack overflow (at 3:1)"},
      {"JSON deeper than 1000 levels", nested_json(1001),
       "TypeError: JSON.parse of JSON nested deeper than 1000 levels is not supported in "
       "Selvor's scripts"},
  };
  for (const auto &c : cases)
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const ScriptRun run = run_script(c.code, ScriptKind::tests, nullptr, {}, syntax);
      EXPECT_NE(first_error(run).find(c.error), std::string::npos)
          << c.name << " as " << enum_text(syntax) << ": " << first_error(run);
    }
}

} // namespace
