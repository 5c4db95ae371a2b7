// An engine error in a Postman or Bruno script is told at the script's own line and column, not
// at a line of its translation: the line is the one Node's stack names for the same script.
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

struct PositionCase {
  const char *what;
  std::string code;
  // The line of the first frame of Node's stack for this script (run with pm.test calling its
  // function).
  int node_line;
};

TEST(ErrorPositions, EngineErrorsNameTheScriptsLine) {
  const PositionCase cases[] = {
      {"a recursion in a test",
       "pm.test(\"t\", function () { function f() { return f() + 1; } f(); });", 1},
      {"a method's recursion",
       "pm.test(\"t\", function () { const o = { f() { return this.f() + 1; } }; o.f(); });", 1},
      {"a recursion at the top level",
       "var o = { n: 0 }; function up() { o.n++; return up(); } up();", 1},
      {"after lines that run",
       "const a = 1;\nconsole.log(a);\nconst xs = [1, 2].map(function g(x) { return g(x); });\n",
       3},
  };
  for (const PositionCase &c : cases)
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      std::string code = c.code;
      if (syntax == ScriptSyntax::bruno)
        for (std::size_t at = code.find("pm.test("); at != std::string::npos;
             at = code.find("pm.test(", at))
          code.erase(at, 3);
      const std::string error =
          first_error(run_script(code, ScriptKind::tests, nullptr, {}, syntax));
      EXPECT_EQ(error.find("(line "), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find("(at " + std::to_string(c.node_line) + ":"), std::string::npos)
          << c.what << " as " << enum_text(syntax) << ": " << error;
    }
}

} // namespace
