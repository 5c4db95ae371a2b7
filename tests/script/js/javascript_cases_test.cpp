// Small JavaScript programs run as Postman and as Bruno scripts print what Node prints: each
// NAME.js in the folder has NAME.out, written by generate.sh with Node; NAME.bruno.out holds
// the lines where the Bruno dialect words an error its own way or its console shows an
// undefined argument as bru does (null), NAME.postman.out those where newman's sandbox differs
// from Node (its JSON.parse throws a JSONError).
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

fs::path cases_folder() { return fs::path(SELVOR_FIXTURES_DIR) / "script" / "javascript"; }

// Console lines may hold line feeds (an indented JSON text): compare them as one text.
std::vector<std::string> console_lines(const ScriptRun &run) {
  std::string all;
  for (const auto &line : run.result.console_lines)
    all += line + "\n";
  return lines_of(all);
}

class JavaScriptCase : public ::testing::TestWithParam<std::string> {};

TEST_P(JavaScriptCase, PrintsWhatNodePrints) {
  const fs::path js = cases_folder() / (GetParam() + ".js");
  const std::string code = read_fixture(js);
  for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
    fs::path expected =
        cases_folder() / (GetParam() + "." + std::string(enum_text(syntax)) + ".out");
    if (!fs::exists(expected))
      expected = cases_folder() / (GetParam() + ".out");
    const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
    EXPECT_EQ(first_error(run), "") << GetParam() << " as " << enum_text(syntax);
    EXPECT_EQ(console_lines(run), lines_of(read_fixture(expected)))
        << GetParam() << " as " << enum_text(syntax);
  }
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(cases_folder()))
    if (entry.path().extension() == ".js")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Node, JavaScriptCase, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

} // namespace
