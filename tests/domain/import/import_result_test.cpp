/*
 * Checks what an import reports besides its data: source labels, script translation tallies, the
 * warning about dynamic variables, and the totals by kind. The functions under test append to an
 * ImportResult passed by reference, so each table row starts with a fresh one and the test then
 * reads its issues and tallies.
 */
#include "domain/import/import_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::importing;

TEST(ImportResult, SourceLabels) {
  const std::vector<std::pair<ImportSource, std::string_view>> rows = {
      {ImportSource::PostmanCollection, "Postman collection"},
      {ImportSource::PostmanEnvironment, "Postman environment"},
      {ImportSource::BrunoCollection, "Bruno collection"},
      {ImportSource::BrunoEnvironment, "Bruno environment"},
      {ImportSource::BrunoFolder, "Bruno collection folder"},
      {ImportSource::OpenApi, "OpenAPI specification"},
      {ImportSource::YaakWorkspace, "Yaak workspace"},
      {ImportSource::Insomnia, "Insomnia"},
      {ImportSource::Unrecognized, "Import"},
  };
  // The row index is compared with the enum value, so the table must list the sources in their
  // declared order. A source inserted in the enum shifts the later ones and fails here until the
  // table follows.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(rows[i].first), i);
    EXPECT_EQ(import_source_label(rows[i].first), rows[i].second);
  }
  EXPECT_EQ(static_cast<int>(ImportSource::Unrecognized), 8);
  EXPECT_EQ(import_source_name(ImportSource::OpenApi), "OpenApi");
}

TEST(ImportResult, RecordScriptTranslation) {
  struct Case {
    const char *name;
    std::uint64_t scripts;
    std::uint64_t attention;
    std::vector<std::string> notes;
    std::vector<ScriptTranslationTally> tallies;
    std::vector<std::string> messages;
  };
  // The second number of a tally is the count of attention lines, or the count of notes when there
  // are none: 0 lines and two notes give 2, while 4 lines and one note give 4. The summary message
  // comes before the notes and is left out when there is nothing to attend to.
  const std::vector<Case> cases = {
      {"no scripts records nothing, not even the notes", 0, 3, {"n"}, {}, {}},
      {"a clean translation leaves only the tally", 2, 0, {}, {{"C / F / R", 2, 0}}, {}},
      {"notes without attention lines",
       3,
       0,
       {"first", "second"},
       {{"C / F / R", 3, 2}},
       {"3 script(s) translated to Scrivel", "first", "second"}},
      {"attention lines",
       1,
       4,
       {"a note"},
       {{"C / F / R", 1, 4}},
       {"1 script(s) translated, 4 line(s) need attention", "a note"}},
  };
  for (const Case &c : cases) {
    ImportResult result = empty_import_result(ImportSource::PostmanCollection);
    // The path parts are joined with " / ", and the same text serves as tally name and as subject
    // of each issue.
    record_script_translation({"C", "F", "R"}, c.scripts, c.attention, c.notes, result);
    EXPECT_EQ(result.script_tallies, c.tallies) << c.name;
    std::vector<std::string> messages;
    for (const ImportIssue &issue : result.issues) {
      EXPECT_EQ(issue.subject, "C / F / R") << c.name;
      EXPECT_EQ(issue.kind, ImportIssueKind::Warning) << c.name;
      messages.push_back(issue.message);
    }
    EXPECT_EQ(messages, c.messages) << c.name;
  }
}

// Only the URL and headers are set; everything else keeps its default, so a placeholder can come
// only from what the test puts in.
RequestItem request_with(std::string url, std::vector<KeyValue> headers = {}) {
  RequestItem item;
  item.request.url = std::move(url);
  item.request.headers = std::move(headers);
  return item;
}

TEST(ImportResult, UnresolvedDynamicVariables) {
  struct Case {
    const char *name;
    std::vector<CollectionNode> nodes;
    std::string message; // empty: no line
  };
  FolderNode folder;
  folder.children.push_back(request_with("https://x/{{$randomFooBar}}"));
  std::vector<CollectionNode> ten;
  ten.reserve(10);
  for (int i = 0; i < 10; ++i)
    ten.push_back(request_with("{{$nope}}"));
  RequestItem auth_request = request_with("https://x");
  // The placeholder sits in a nested auth field while the URL is plain, so it is found only if the
  // search covers the auth settings too.
  auth_request.request.auth.oauth2.client_secret = "{{process.env.SECRET}}";
  // All the messages end in this text. It is a std::string so that the literals below can be
  // joined to it with a plus.
  const std::string tail = " — these arrive verbatim and will be sent as written, so replace "
                           "them with an environment variable if the value matters";
  // One unresolved name gives a message with the number 1, while two give a plural message without
  // a number. The number counts distinct names, not places: ten requests with $nope still give 1.
  // Blanks inside the braces and an argument such as :5 do not stop a known name from being
  // recognised.
  const std::vector<Case> cases = {
      {"made-up and process names listed in byte order, $guid resolved",
       {request_with("https://x/{{$randomFooBar}}/{{ $guid }}",
                     {{"X-Token", "{{process.env.TOKEN}}", "", true}})},
       "Dynamic variables not resolved by Selvor: $randomFooBar, process.env.TOKEN" + tail},
      {"one name in ten requests is listed once", ten,
       "1 dynamic variable not resolved by Selvor: $nope" + tail},
      {"dates, now and plain names are never listed",
       {request_with("{{$today}}{{$now}}{{$3daysago}}{{$utc.now}}{{host}}{{$randomInt:5}}")},
       ""},
      {"inside a folder",
       {folder},
       "1 dynamic variable not resolved by Selvor: $randomFooBar" + tail},
      {"an unclosed placeholder is ignored", {request_with("{{$nope")}, ""},
      {"auth texts are looked at",
       {auth_request},
       "1 dynamic variable not resolved by Selvor: process.env.SECRET" + tail},
      {"an empty tree", {}, ""},
      {"folders only", {FolderNode{}}, ""},
  };
  for (const Case &c : cases) {
    ImportResult result;
    report_unresolved_dynamic_variables(c.nodes, "My API", result);
    // An empty message stands for no issue at all, so such a row must skip the check for exactly
    // one issue below.
    if (c.message.empty()) {
      EXPECT_TRUE(result.issues.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(result.issues.size(), 1u) << c.name;
    EXPECT_EQ(result.issues[0], (ImportIssue{"My API", c.message, ImportIssueKind::Warning}))
        << c.name;
  }
}

TEST(ImportResult, CountsByKind) {
  ImportResult result;
  add_warning(result, "a", "w");
  add_skipped(result, "b", "Skipped a thing");
  add_warning(result, "c", "w2");
  EXPECT_EQ(import_issue_count(result, ImportIssueKind::Warning), 2u);
  EXPECT_EQ(import_issue_count(result, ImportIssueKind::Skipped), 1u);
  // Scripts and attention lines are summed over the tallies: 2 + 3 = 5 and 1 + 0 = 1. The warnings
  // added above have no part in either sum.
  result.script_tallies = {{"a", 2, 1}, {"b", 3, 0}};
  EXPECT_EQ(import_script_count(result), 5u);
  EXPECT_EQ(import_attention_count(result), 1u);
}

} // namespace
