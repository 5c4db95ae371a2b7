// Tab in the real window, typed key by key on a git copy of a real collection, writes only what
// was typed: out of the last variable of a list (the collection's, then the workspace's globals)
// it adds a row and writes nothing, and in an assertion cell it takes a completion once and
// leaves the cell the next time, so that what the next cell gets stays out of the expression;
// a press inside a word opens no completion, so a Tab after it only leaves the cell.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The workspace's globals file of the scenario's data folder: the global typed in, and no row
// after it.
void expect_typed_global_only(const fs::path &data) {
  int files = 0;
  for (const auto &e : fs::recursive_directory_iterator(data))
    if (e.path().filename() == "globals.yml") {
      ++files;
      const std::string text = support::read_text_file(e.path());
      EXPECT_NE(text.find("- name: g1\n  value: one\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("name: ''"), std::string::npos) << text;
    }
  EXPECT_EQ(files, 1);
}

TEST(TabWindow, TabWritesOnlyWhatWasTyped) {
  const struct {
    const char *scenario;
    // What `git status --porcelain` shows of the copy afterwards.
    const char *changed;
    std::function<void(const fs::path &collection, const fs::path &data)> check;
  } cases[] = {
      {"blank_variable_rows.json", "",
       [](const fs::path &, const fs::path &data) { expect_typed_global_only(data); }},
      {"assertion_tab_leaves.json", " M variable-datatypes/typed-vars.yml\n",
       [](const fs::path &collection, const fs::path &) {
         const std::string text =
             support::read_text_file(collection / "variable-datatypes/typed-vars.yml");
         EXPECT_TRUE(std::regex_search(
             text,
             std::regex("expression: res\\.status\n *operator: eq\n *value: ['\"]?200['\"]?\n")))
             << text;
       }},
      // An operator that is none of the catalogue's ("eq" and then "201" typed on) is named in
      // the row as it is typed, and the note goes once the name is one again.
      {"assertion_unknown_operator.json", " M variable-datatypes/typed-vars.yml\n",
       [](const fs::path &collection, const fs::path &) {
         const std::string text =
             support::read_text_file(collection / "variable-datatypes/typed-vars.yml");
         EXPECT_NE(text.find("operator: equals\n"), std::string::npos) << text;
         EXPECT_EQ(text.find("eq201"), std::string::npos) << text;
       }},
      // A press inside the expression's word offers no completion for Tab to write over it.
      {"assertion_press_tab_keeps.json", "", [](const fs::path &, const fs::path &) {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scenario);
    support::TempDir dir;
    const fs::path collection = dir.path() / "collection";
    fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
             fs::copy_options::recursive);
    const std::string git = "git -C " + collection.string() +
                            " -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
    for (const char *step : {"init -q", "add -A", "commit -qm fixture"})
      ASSERT_EQ(support::run_command(git + step).status, 0) << step;
    auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / c.scenario,
                                           dir.path(), " --var COLLECTION=" + collection.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(support::run_command(git + "status --porcelain --untracked-files=all").out,
              c.changed);
    c.check(collection, dir.path() / "data");
  }
}

} // namespace
