/*
 * Runs four short scripts in Postman and Bruno syntax through the import measure and compares
 * script count, attention count and notes; a last check compares the measurer function that the
 * importers take with the direct call.
 */
#include "script/translate/import_measure.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

TEST(ImportMeasure, CountsNotesAndMarkedLines) {
  struct Case {
    const char *name;
    ScriptSyntax syntax;
    const char *script;
    std::uint64_t attention;
  };
  const Case cases[] = {
      {"a clean Postman test", ScriptSyntax::postman,
       "pm.test(\"ok\", () => pm.response.to.have.status(200));", 0},
      {"an unsupported statement is a note and a marked line", ScriptSyntax::postman,
       "with (a) { b(); }", 2},
      {"a clean Bruno script", ScriptSyntax::bruno, "bru.setVar(\"a\", 1);", 0},
      {"an unsupported Bruno statement", ScriptSyntax::bruno, "with (a) { bru.setVar(\"a\", 1); }",
       2},
  };
  for (const Case &c : cases) {
    const importing::ScriptMeasure m = import_script::measure_imported_script(c.syntax, c.script);
    EXPECT_EQ(m.scripts, 1u) << c.name;
    EXPECT_EQ(m.attention_lines, c.attention) << c.name;
    // Attention adds notes and marked lines: "with (a) { b(); }" gives one note and one marked
    // line, so it counts 2 while notes.size() is 1.
    EXPECT_EQ(m.notes.size(), c.attention == 0 ? 0u : 1u) << c.name;
  }
  // The importers take the same through their options.
  EXPECT_EQ(import_script::import_script_measurer()(ScriptSyntax::postman, "with (a) {}"),
            import_script::measure_imported_script(ScriptSyntax::postman, "with (a) {}"));
}

} // namespace
