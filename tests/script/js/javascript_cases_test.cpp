// Small JavaScript programs run as Postman and as Bruno scripts print what Node prints: each
// NAME.js in the folder has NAME.out, written by generate.sh with Node; NAME.bruno.out holds
// the lines where the Bruno dialect words an error its own way or its console shows an
// undefined argument as bru does (null), NAME.postman.out those where newman's sandbox differs
// from Node (its JSON.parse throws a JSONError; its console gets a copy of each value, where a
// function inside an object is its text, an instance a plain object and -0 is 0).
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The machine's zone for the life of a scope: Date's local members read TZ.
class ZoneScope {
public:
  explicit ZoneScope(const char *zone) {
    if (const char *saved = std::getenv("TZ"))
      saved_ = saved;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneScope(const ZoneScope &) = delete;
  ZoneScope &operator=(const ZoneScope &) = delete;

private:
  std::optional<std::string> saved_;
};

class JavaScriptCase : public ::testing::TestWithParam<std::string> {};

TEST_P(JavaScriptCase, PrintsWhatNodePrints) {
  const fs::path js = cases_folder() / (GetParam() + ".js");
  const std::string code = read_fixture(js);
  // Node wrote the table under UTC.
  const ZoneScope utc("UTC");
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

// The JavaScript dialects drop a write to a text's or a number's member and name the key of a
// read or write through undefined; Scrivel's own scripts keep the engine's refusals (the
// position is left out where the indexer's is the call's).
TEST(ScrivelSyntax, KeepsTheEngineRefusalOfWritesToPrimitives) {
  const struct {
    const char *code;
    const char *error;
  } cases[] = {
      {"let t = \"abc\";\nt.x = 1;",
       "No writable property 'x' - a setter is not registered for type 'string' to handle 'i64' "
       "(line 2, position 3)"},
      {"let n = 5;\nn.y = \"a\";",
       "No writable property 'y' - a setter is not registered for type 'i64' to handle 'string' "
       "(line 2, position 3)"},
      {"let u = ();\nu.z = 1;", "No writable property 'z' - a setter is not registered for type "
                                "'()' to handle 'i64' (line 2, position 3)"},
      {"let u = ();\nlet v = u[0];", "Indexer unavailable: () [i64] (line 2"},
      {"let u = ();\nu[\"a\"] = 1;", "Indexer unavailable: () [string] = i64 (line 2"},
  };
  for (const auto &c : cases) {
    const ScriptRun run = run_script(c.code, ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
    EXPECT_TRUE(first_error(run).starts_with(c.error)) << c.code << ": " << first_error(run);
  }
}

// Date's local members, its texts, its parts and the texts without a zone read the machine's
// zone at the offset of each instant, across the changes to and from summer time and a zone's
// old offset in seconds, as Node does under each zone. (The Bruno runner's own texts of a Date
// differ from Node's; Selvor writes Node's in both syntaxes.)
TEST(JavaScriptTimeZone, LocalMembersReadTheMachinesZone) {
  const fs::path zones = cases_folder() / "zones";
  const std::string code = read_fixture(zones / "local_dates.js");
  for (const char *zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    std::string file = zone;
    std::replace(file.begin(), file.end(), '/', '_');
    const auto want = lines_of(read_fixture(zones / ("local_dates." + file + ".out")));
    const ZoneScope scope(zone);
    for (ScriptSyntax syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
      const ScriptRun run = run_script(code, ScriptKind::tests, nullptr, {}, syntax);
      EXPECT_EQ(first_error(run), "") << zone << " as " << enum_text(syntax);
      EXPECT_EQ(console_lines(run), want) << zone << " as " << enum_text(syntax);
    }
  }
}

} // namespace
