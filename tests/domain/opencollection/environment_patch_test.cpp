// An edit in the environment panel changes the rows it edits and nothing else of the file: no
// re-indentation, no keys added to other rows, typed values keep their type.
#include "domain/opencollection/environment_patch.h"
#include "domain/opencollection/environments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace selvor::opencollection {
namespace {

// Three row shapes in one file, which the edits address by index: a plain value at 0, a typed
// value with quoted data at 1, and a secret without any value at 2. The blank line and the comment
// after the last row show whether an edit touches text that belongs to no row.
constexpr const char *typed_file = "name: Local\n"
                                   "\n"
                                   "variables:\n"
                                   "  - name: host\n"
                                   "    value: http://localhost:8080\n"
                                   "  - name: typed_env_num\n"
                                   "    value:\n"
                                   "      type: number\n"
                                   "      data: \"300\"\n"
                                   "  - name: token\n"
                                   "    secret: true\n"
                                   "\n"
                                   "# kept for the team\n";

// The dashes stand at the start of the line here, not two spaces in as in `typed_file`. A key or
// row added to this file has to follow that indentation, so a fixed one would fail one of the two.
constexpr const char *flat_file = "name: dev\n"
                                  "variables:\n"
                                  "- name: baseurl\n"
                                  "  value: restful-booker.herokuapp.com\n"
                                  "- name: username\n"
                                  "  value: admin\n"
                                  "- name: password\n"
                                  "  value: password123\n";

// `edit` changes the rows parsed from `before`, and `after` is the whole text expected from the
// patch, so a stray change anywhere in the file fails the case.
struct Case {
  const char *name;
  const char *before;
  std::function<void(std::vector<EnvVar> &)> edit;
  std::optional<std::string> after; // none: the file cannot be edited in place
};

// Several expected texts are cut from the input itself: `replace` swaps the 4 characters of 8080,
// or the 5 of "300" with its quotes, and leaves every other byte as it was. A length of 0 inserts
// without removing anything.
TEST(EnvironmentPatch, AnEditChangesItsRowAndNothingElse) {
  const Case cases[] = {
      {"a plain value", typed_file, [](auto &rows) { rows[0].value = "http://localhost:9090"; },
       std::string(typed_file).replace(std::string(typed_file).find("8080"), 4, "9090")},
      {"a typed value keeps its type and quotes", typed_file,
       [](auto &rows) { rows[1].value = "301"; },
       std::string(typed_file).replace(std::string(typed_file).find("\"300\""), 5, "\"301\"")},
      {"a disabled row gains the one key", flat_file, [](auto &rows) { rows[1].enabled = false; },
       std::string("name: dev\n"
                   "variables:\n"
                   "- name: baseurl\n"
                   "  value: restful-booker.herokuapp.com\n"
                   "- name: username\n"
                   "  value: admin\n"
                   "  enabled: false\n"
                   "- name: password\n"
                   "  value: password123\n")},
      {"an added row goes after the last one", typed_file,
       [](auto &rows) {
         // The new row belongs straight after the token row, before the blank line and the closing
         // comment, so the expected text is inserted where "\n\n# kept" begins. Its value is
         // written as '1' because a bare 1 would read as a number.
         EnvVar row;
         row.key = "extra";
         row.value = "1";
         rows.push_back(row);
       },
       std::string(typed_file)
           .replace(std::string(typed_file).find("\n\n# kept"), 0,
                    "\n  - name: extra\n    value: '1'")},
      {"a removed row takes only its lines", flat_file,
       [](auto &rows) { rows.erase(rows.begin() + 1); },
       std::string("name: dev\n"
                   "variables:\n"
                   "- name: baseurl\n"
                   "  value: restful-booker.herokuapp.com\n"
                   "- name: password\n"
                   "  value: password123\n")},
      {"a removed first row takes only its lines", typed_file,
       [](auto &rows) { rows.erase(rows.begin()); },
       std::string(typed_file)
           .replace(std::string(typed_file).find("  - name: host\n"),
                    std::string("  - name: host\n    value: http://localhost:8080\n").size(), "")},
      {"a row added between two goes between them", flat_file,
       [](auto &rows) {
         // Inserted at index 1, the row must land between baseurl and username, which shows that
         // the order of the list decides the place in the file. It takes the unindented dash of
         // its neighbours, and x needs no quotes.
         EnvVar row;
         row.key = "realm";
         row.value = "x";
         rows.insert(rows.begin() + 1, row);
       },
       std::string("name: dev\n"
                   "variables:\n"
                   "- name: baseurl\n"
                   "  value: restful-booker.herokuapp.com\n"
                   "- name: realm\n"
                   "  value: x\n"
                   "- name: username\n"
                   "  value: admin\n"
                   "- name: password\n"
                   "  value: password123\n")},
      {"a row without a name yet leaves the file as it is", typed_file,
       [](auto &rows) { rows.emplace_back(); }, std::string(typed_file)},
      {"a comment in the row stays",
       "name: e\nvariables:\n  - name: host # the server\n    value: a\n",
       [](auto &rows) { rows[0].value = "b"; },
       std::string("name: e\nvariables:\n  - name: host # the server\n    value: b\n")},
      {"a value that needs quotes gets them", "name: e\nvariables:\n  - name: n\n    value: a\n",
       [](auto &rows) { rows[0].value = "300"; },
       std::string("name: e\nvariables:\n  - name: n\n    value: '300'\n")},
      // Quotes a text needed (a half-typed "http:" saved on the way, a name "2") go once the
      // text reads the same without them; quotes the user chose stay.
      {"quotes a half-typed value needed go",
       "name: e\nvariables:\n  - name: u\n    value: 'http:'\n",
       [](auto &rows) { rows[0].value = "http://127.0.0.1:18701/anything"; },
       std::string(
           "name: e\nvariables:\n  - name: u\n    value: http://127.0.0.1:18701/anything\n")},
      {"quotes a name needed go", "name: e\nvariables:\n  - name: '2'\n    value: a\n",
       [](auto &rows) { rows[0].key = "baseUrl"; },
       std::string("name: e\nvariables:\n  - name: baseUrl\n    value: a\n")},
      {"quotes still needed stay as they were",
       "name: e\nvariables:\n  - name: n\n    value: \"300\"\n",
       [](auto &rows) { rows[0].value = "301"; },
       std::string("name: e\nvariables:\n  - name: n\n    value: \"301\"\n")},
      {"quotes the user chose stay", "name: e\nvariables:\n  - name: h\n    value: 'localhost'\n",
       [](auto &rows) { rows[0].value = "otherhost"; },
       std::string("name: e\nvariables:\n  - name: h\n    value: 'otherhost'\n")},
      {"quotes a value needed go also when its row is rewritten",
       "name: e\nvariables:\n  - name: u\n    value: 'http:'\n",
       [](auto &rows) {
         // Two changes to one row: the value no longer needs its quotes, and disabling adds a key
         // the row did not have. The quotes must go on this path as well as when only a value
         // changes.
         rows[0].value = "http://h";
         rows[0].enabled = false;
       },
       std::string("name: e\nvariables:\n  - name: u\n    value: http://h\n    enabled: false\n")},
      {"line endings stay", "name: e\r\nvariables:\r\n  - name: a\r\n    value: x\r\n",
       [](auto &rows) { rows[0].value = "y"; },
       std::string("name: e\r\nvariables:\r\n  - name: a\r\n    value: y\r\n")},
      {"flow-style rows are not edited line by line", "name: e\nvariables: [{name: a, value: x}]\n",
       [](auto &rows) { rows[0].value = "y"; }, std::nullopt},
  };
  for (const Case &c : cases) {
    auto env = parse_environment_file(c.before, "e");
    ASSERT_TRUE(env) << c.name;
    // The patch is given the old text and the full list of wanted rows, not a list of changes. A
    // removed row is known only by its absence and an added one only by its presence, so the edit
    // works on a copy of everything that was parsed.
    std::vector<EnvVar> rows = env->variables;
    c.edit(rows);
    const auto patched = patch_environment_rows(c.before, rows);
    // Both sides are optional, so this also covers the flow-style case, where no text may come
    // back.
    EXPECT_EQ(patched, c.after) << c.name;
    if (!patched)
      continue;
    // The comparison above checks the bytes, this one their meaning. Reading the patched text
    // again must give the edited rows, so a 300 written without quotes, or an `enabled: false` put
    // under the wrong row, would show up here too.
    auto back = parse_environment_file(*patched, "e");
    ASSERT_TRUE(back) << c.name;
    // A row without a key is not written, so it cannot come back. In that case the list grows from
    // three rows to four, and this brings the expectation back to the three in the file.
    std::erase_if(rows, [](const EnvVar &row) { return row.key.empty(); });
    EXPECT_EQ(back->variables, rows) << c.name;
  }
}

TEST(EnvironmentPatch, UnchangedRowsGiveTheSameText) {
  // With nothing edited the patch must still return a text, equal to the input to the last byte,
  // and not an empty optional. The typed value, the row without a value, the blank line and the
  // comment all pass through it.
  auto env = parse_environment_file(typed_file, "e");
  ASSERT_TRUE(env);
  EXPECT_EQ(patch_environment_rows(typed_file, env->variables), std::string(typed_file));
}

} // namespace
} // namespace selvor::opencollection
