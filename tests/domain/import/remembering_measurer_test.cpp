#include "domain/import/remembering_measurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor::importing {
namespace {

// The text length and the label make results differ, so a mixed-up answer would show: "a()" gives
// 3 and "bb()" gives 4.
ScriptMeasure measured_as(ScriptSyntax syntax, std::string_view text) {
  return ScriptMeasure{1, text.size(), {std::string(enum_text(syntax)) + " " + std::string(text)}};
}

TEST(RememberingMeasurer, MeasuresEachScriptOfAnImportOnce) {
  std::vector<std::string> asked;
  const ScriptMeasurer memo = remembering_measurer([&](ScriptSyntax syntax, std::string_view text) {
    asked.push_back(std::string(enum_text(syntax)) + " " + std::string(text));
    return measured_as(syntax, text);
  });
  // Syntax and text together form the key: "a()" is measured once for postman and once for bruno.
  const struct {
    ScriptSyntax syntax;
    std::string text;
  } calls[] = {{ScriptSyntax::postman, "a()"}, {ScriptSyntax::postman, "a()"},
               {ScriptSyntax::bruno, "a()"},   {ScriptSyntax::postman, "bb()"},
               {ScriptSyntax::postman, "a()"}, {ScriptSyntax::postman, "  "}};
  for (const auto &c : calls)
    EXPECT_EQ(measure_script(memo, c.syntax, c.text),
              c.text == "  " ? ScriptMeasure{} : measured_as(c.syntax, c.text))
        << c.text;
  // Six calls reach the measurer three times; the blank script gets an empty measure without
  // asking.
  EXPECT_EQ(asked, (std::vector<std::string>{"postman a()", "bruno a()", "postman bb()"}));

  // Without a measurer scripts still count as clean.
  EXPECT_FALSE(remembering_measurer({}));
  EXPECT_EQ(measure_script(remembering_measurer({}), ScriptSyntax::postman, "a()"),
            (ScriptMeasure{1, 0, {}}));
}

} // namespace
} // namespace selvor::importing
