/*
 * Runs the Yaak importer over real export files and small inline documents, then compares the
 * resulting collections, environments, variables and issue lines. Inline cases go through json and
 * imported, while encrypted ones call import_yaak_export_with_key with a key and the verdict
 * already reached on it. Many checks read items by index and compare issues in sequence, so the
 * order in which the importer sorts, names and reports things is part of what is tested. The last
 * tests feed it very deep or looping folder links and mutated files, where ending without a crash
 * matters most.
 */
#include "domain/import/yaak/yaak_export.h"

#include "domain/json/reader.h"
#include "support/fuzz_inputs.h"
#include "support/process.h"
#include "yaak_sealed.h"

#include "tests/domain/import/import_tree_counts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;
using import_test::folder_count;
using import_test::json;
using import_test::request_at;
using import_test::request_count;

// A failed import is recorded with EXPECT and yields an empty result, because the ASSERT macros
// return void and cannot be used in a function that returns a value. Callers therefore check the
// collection count, or guard against an empty list, before they index into it.
ImportResult imported(std::string_view text) {
  auto r = import_yaak_export(json(text), {});
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : ImportResult{};
}

struct Fixture {
  const char *file;
  std::size_t folders;
  std::size_t requests;
  // Base environments (the collection's variables) and the others, as SOURCES.md counts them.
  std::size_t environments;
  // Issues of kind Skipped that the import must report, so that content left out is announced
  // rather than lost in silence.
  std::size_t skipped;
};

// Counts from the fixtures' SOURCES.md; Yaak's own outputs of its importer tests count there
// too (they carry no "yaakSchema", which detection needs and the importer does not).
const Fixture fixtures[] = {
    {"HartoMedia__buck-it-up__yaak.json", 4, 11, 1, 0},
    {"TanmayArya-1p__BackendAssignment__yaak.json", 4, 27, 1, 0},
    {"Freemasoid__node-expensio-api__yaak.json", 3, 7, 0, 0},
    {"sistematico__hono-user-api__yaak.json", 0, 4, 1, 0},
    {"mountain-loop__yaak__importer-postman/nested.output.json", 2, 3, 1, 0},
    {"mountain-loop__yaak__importer-postman/params.output.json", 0, 1, 1, 0},
    {"mountain-loop__yaak__importer-postman/auth.output.json", 0, 10, 1, 0},
    {"mountain-loop__yaak__importer-insomnia/basic.output.json", 1, 1, 3, 0},
    {"mountain-loop__yaak__importer-insomnia/version-5.output.json", 1, 1, 3, 2},
    {"mountain-loop__yaak__importer-insomnia/version-5-minimal.output.json", 1, 2, 2, 0},
};

class YaakFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(YaakFixture, ImportsWithItsCounts) {
  const Fixture &f = GetParam();
  const fs::path path = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "yaak" / f.file;
  auto document = parse_json(support::read_text_file(path));
  ASSERT_TRUE(document) << path;
  auto result = import_yaak_export(*document, {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->source, ImportSource::YaakWorkspace);
  ASSERT_EQ(result->collections.size(), 1u);
  const LibraryCollection &c = result->collections[0];
  EXPECT_EQ(folder_count(c.items), f.folders);
  // The tree is counted afresh and the result's own tally is held to the same number, so the tally
  // cannot drift from what was really placed in the collection.
  EXPECT_EQ(request_count(c.items), f.requests);
  EXPECT_EQ(result->request_count, f.requests);
  // Base environments become the collection's variables, not environments.
  std::size_t base = 0;
  // The result of find("resources") is used without a null check because the import has succeeded
  // by now, and an export without that block is refused.
  if (const JsonValue *envs = document->find("resources")->find("environments")) {
    for (const JsonValue &env : envs->items()) {
      // Where parentModel is present it alone decides; environmentId is consulted only in its
      // absence. An environment with neither is not counted as base.
      if (const JsonValue *model = env.find("parentModel"))
        base += model->is_string() && model->text() == "workspace" ? 1 : 0;
      else if (const JsonValue *parent = env.find("environmentId"))
        base += parent->is_null() ? 1 : 0; // the older spelling of a base environment
    }
  }
  // The expected number covers both kinds, so the base environments counted in the source are
  // added to those the collection kept. An environment that the import dropped would leave the sum
  // short.
  EXPECT_EQ(c.environments.size() + base, f.environments);
  EXPECT_EQ(import_issue_count(*result, ImportIssueKind::Skipped), f.skipped);
}

INSTANTIATE_TEST_SUITE_P(Exports, YaakFixture, ::testing::ValuesIn(fixtures));

TEST(YaakExport, RepairsOlderShapesAndFindsWorkspaces) {
  struct Case {
    const char *name;
    const char *text;
    std::vector<std::string> collections;
    std::size_t requests;
    std::size_t environments;
    std::size_t variables;
  };
  // A request's workspaceId is enough to create a collection, named after the id when no workspace
  // gives a usable name; the blank name " " in the last case falls back the same way. Two requests
  // with one id share a collection, and one without a URL still counts. In the schema 3 case e1
  // has a null environmentId, so its variable x goes to the collection and only Dev stays an
  // environment: one of each.
  const Case cases[] = {
      {"requests only",
       R"({"resources":{"httpRequests":[{"workspaceId":"wk_1","url":"a"},{"workspaceId":"wk_1"}]}})",
       {"Yaak workspace wk_1"},
       2,
       0,
       0},
      {"older name",
       R"({"resources":{"requests":[{"workspaceId":"w","name":"r"}]}})",
       {"Yaak workspace w"},
       1,
       0,
       0},
      {"both names: httpRequests read",
       R"({"resources":{"requests":[{"workspaceId":"w"},{"workspaceId":"w"}],
           "httpRequests":[{"workspaceId":"w"}]}})",
       {"Yaak workspace w"},
       1,
       0,
       0},
      {"workspace variables",
       R"({"resources":{"workspaces":[{"id":"w","name":"W","variables":[{"name":"a","value":"1"}]}]}})",
       {"W"},
       0,
       0,
       1},
      {"two workspaces, one id",
       R"({"resources":{"workspaces":[{"id":"w","name":"First"},{"id":"w","name":"Second"}]}})",
       {"First"},
       0,
       0,
       0},
      {"schema 3 environments",
       R"({"resources":{"workspaces":[{"id":"w","name":" "}],"environments":[
           {"id":"e1","workspaceId":"w","name":"Base","environmentId":null,
            "variables":[{"name":"x","value":"1"}]},
           {"id":"e2","workspaceId":"w","name":"Dev","environmentId":"e1",
            "variables":[{"name":"y","value":"2"}]}]}})",
       {"Yaak workspace w"},
       0,
       1,
       1},
  };
  for (const Case &c : cases) {
    const ImportResult r = imported(c.text);
    std::vector<std::string> names;
    names.reserve(r.collections.size());
    for (const auto &col : r.collections)
      names.push_back(col.name);
    EXPECT_EQ(names, c.collections) << c.name;
    EXPECT_EQ(r.request_count, c.requests) << c.name;
    // Yaak environments belong to a workspace, so they are kept inside its collection and the
    // result's own list stays empty.
    EXPECT_TRUE(r.environments.empty()) << c.name;
    EXPECT_EQ(r.collections.empty() ? 0 : r.collections[0].environments.size(), c.environments)
        << c.name;
    EXPECT_EQ(r.collections.empty() ? 0 : r.collections[0].variables.size(), c.variables) << c.name;
  }

  struct Refusal {
    const char *text;
    const char *message;
  };
  // A `resources` value of the wrong type is treated like a missing one. A folder that names no
  // workspace is not enough to form a collection, so the third document is refused instead of
  // giving an empty result.
  const Refusal refusals[] = {
      {"[]", "Yaak export has no `resources` block"},
      {R"({"resources":[]})", "Yaak export has no `resources` block"},
      {R"({"resources":{"folders":[{"name":"x"}]}})",
       "Yaak export holds no workspaces or requests"},
  };
  for (const Refusal &r : refusals) {
    auto got = import_yaak_export(json(r.text), {});
    ASSERT_FALSE(got) << r.text;
    EXPECT_EQ(got.error(), r.message);
  }
}

TEST(YaakExport, SchemaEnvironmentsAndIds) {
  // A newer schema number adds a notice but does not stop the import. The workspace here has only
  // an id, so the notice is the single issue expected.
  const ImportResult newer =
      imported(R"({"yaakSchema":5,"resources":{"workspaces":[{"id":"w"}]}})");
  ASSERT_EQ(newer.issues.size(), 1u);
  EXPECT_EQ(
      newer.issues[0].message,
      "yaakSchema 5 is newer than the 4 Selvor reads — imported as schema 4; check the result");
  // A fractional number above 4 draws no notice; the document is imported without comment.
  EXPECT_TRUE(
      imported(R"({"yaakSchema":4.5,"resources":{"workspaces":[{"id":"w"}]}})").issues.empty());

  // The environments form a chain, b to Parent to Child to Grand, plus R1 and R2, which name each
  // other as parent. The chain shows how variables are inherited past the base, and the ring shows
  // that following parents comes to an end.
  const ImportResult r = imported(R"({"resources":{
    "workspaces":[{"id":"w","name":"W"}],
    "environments":[
      {"id":"b","workspaceId":"w","parentModel":"workspace","variables":[{"name":"base","value":"1"}]},
      {"id":"p","workspaceId":"w","name":"Parent","parentModel":"environment","parentId":"b",
       "variables":[{"name":"a","value":"p"},{"name":"k","value":"p"}]},
      {"id":"c","workspaceId":"w","name":"Child","parentModel":"environment","parentId":"p",
       "sortPriority":1,"variables":[{"name":"k","value":"c"}]},
      {"id":"g","workspaceId":"w","name":"Grand","parentModel":"environment","parentId":"c",
       "sortPriority":2,"variables":[{"name":"z","value":"g"}]},
      {"id":"r1","workspaceId":"w","name":"R1","parentModel":"environment","parentId":"r2","sortPriority":3},
      {"id":"r2","workspaceId":"w","name":"R2","parentModel":"environment","parentId":"r1","sortPriority":4}],
    "folders":[{"id":"f","workspaceId":"w","name":"F"}],
    "httpRequests":[{"id":"q","workspaceId":"w","folderId":"f","name":"Q"}]}})");
  ASSERT_EQ(r.collections.size(), 1u);
  const LibraryCollection &c = r.collections[0];
  ASSERT_EQ(c.variables.size(), 1u);
  EXPECT_EQ(c.variables[0].key, "base");
  ASSERT_EQ(c.environments.size(), 5u);
  EXPECT_EQ(c.environments[0].name, "Parent");
  EXPECT_EQ(c.environments[0].variables.size(), 2u) << "its base parent is not merged";
  // Grand is third because the environments follow sortPriority, with Parent, which has none,
  // ahead of 1. Its variables are gathered from the farthest ancestor inwards: a is "p" from
  // Parent, k starts as Parent's "p" and is replaced in place by Child's "c", and z is its own.
  const CollectionEnvironment &grand = c.environments[2];
  ASSERT_EQ(grand.variables.size(), 3u);
  EXPECT_EQ(grand.variables[0].key, "a");
  EXPECT_EQ(grand.variables[1].value, "c") << "the nearer definition wins";
  EXPECT_EQ(grand.variables[2].key, "z");
  // Parent adds no such line, since its only parent is the base environment, whose variables are
  // already the collection's.
  std::size_t inherits = 0;
  for (const auto &issue : r.issues)
    inherits += issue.message.starts_with("Inherits from") ? 1 : 0;
  EXPECT_EQ(inherits, 4u) << "Child, Grand and the ring of two, once each";
  // The collection's id is formed last.
  EXPECT_EQ(c.id, "import-collection-8");
  // The ids share one counter. The request takes 1 and the folder around it 2, so children are
  // numbered before their folder; the five numbers left before the collection's 8 match the five
  // environments. Forming ids in another order would change them all.
  EXPECT_EQ(request_at(std::get<FolderNode>(c.items[0]).children, 0).id, "import-request-1");
  EXPECT_EQ(std::get<FolderNode>(c.items[0]).id, "import-folder-2");
}

TEST(YaakExport, EachWorkspaceKeepsItsOwnEnvironments) {
  // The environments are listed with w2 first and w1 in between, so matching them to workspaces by
  // position instead of by workspaceId would put Prod or Dev in the wrong collection. Stage has
  // sortPriority 1 and follows Prod, which has none.
  const ImportResult r = imported(R"({"resources":{
    "workspaces":[{"id":"w1","name":"One"},{"id":"w2","name":"Two"}],
    "environments":[
      {"id":"e2","workspaceId":"w2","name":"Prod","parentModel":"environment",
       "variables":[{"name":"h","value":"2"}]},
      {"id":"e1","workspaceId":"w1","name":"Dev","parentModel":"environment"},
      {"id":"e3","workspaceId":"w2","name":"Stage","parentModel":"environment","sortPriority":1}]}})");
  ASSERT_EQ(r.collections.size(), 2u);
  EXPECT_EQ(import_test::environment_names(r.collections[0]), (std::vector<std::string>{"Dev"}));
  EXPECT_EQ(import_test::environment_names(r.collections[1]),
            (std::vector<std::string>{"Prod", "Stage"}));
  EXPECT_EQ(r.collections[1].environments[0].variables[0].value, "2");
  EXPECT_TRUE(r.environments.empty());
}

TEST(YaakExport, ConvertsRequestsUnderTheirFolders) {
  // The workspace sets auth, a header and a time-out, and the folder sets its own time-out and
  // another header. Each request then overrides a different part, so the checks below show which
  // level wins for each setting.
  const ImportResult r = imported(R"({"resources":{
    "workspaces":[{"id":"w","name":"W","authenticationType":"bearer",
      "authentication":{"token":"${[ tok ]}"},"headers":[{"name":"Accept","value":"a"}],
      "settingRequestTimeout":2500}],
    "folders":[{"id":"f","workspaceId":"w","name":"F","description":"notes",
      "settingRequestTimeout":{"enabled":true,"value":1500},
      "headers":[{"name":"X-F","value":"f"}]}],
    "grpcRequests":[{"workspaceId":"w","name":" ","url":"grpc://x"}],
    "httpRequests":[
      {"workspaceId":"w","folderId":"f","name":"Login","method":" post ","url":"${[base]}/users/:id",
       "urlParameters":[{"name":":id","value":"7"},{"name":":idx","value":"1"},{"name":"","value":""}],
       "headers":[{"name":"accept","value":"b"}],
       "bodyType":"application/json","body":{"text":"{\"a\":${[ n ]}}"}},
      {"workspaceId":"w","folderId":"f","name":"Login","sortPriority":1,
       "bodyType":"graphql","body":{"query":"{q}","variables":{"a":1}},
       "authenticationType":"kerberos"},
      {"workspaceId":"w","name":"F","sortPriority":-1,"bodyType":"text/plain",
       "headers":[{"name":"Content-Type","value":"application/sparql-query"}],"body":{"text":"t"},
       "description":"d","settingValidateCertificates":{"enabled":true,"value":false}},
      {"workspaceId":"w","name":"Up","sortPriority":5,"bodyType":"multipart/form-data",
       "body":{"form":[{"name":"doc","file":"/etc/passwd"},{"name":"n","value":"${[v]}"}]}}]}})");
  ASSERT_EQ(r.collections.size(), 1u);
  const auto &items = r.collections[0].items;
  // The order comes from sortPriority: request F at -1, the folder with none, then Up at 5. Items
  // without a priority stand between the negative and the positive ones.
  ASSERT_EQ(items.size(), 3u);
  const RequestItem &plain = request_at(items, 0);
  EXPECT_EQ(plain.name, "F");
  // The request's own Content-Type header decides the raw format over bodyType, which says only
  // text/plain.
  EXPECT_EQ(plain.request.raw_format, RawFormat::sparql);
  EXPECT_FALSE(plain.request.settings.verify_ssl);
  // This request is outside the folder, so the workspace's 2500 ms applies and rounds up to 3 s.
  // The requests in the folder get its 1500 ms instead, which becomes 2 s.
  EXPECT_EQ(plain.request.settings.timeout_secs, 3u);
  const FolderNode &folder = std::get<FolderNode>(items[1]);
  // Request F sorts first and keeps the name, so the folder that follows it gets the suffix. Issue
  // subjects use the new name too, as in "W / F_1".
  EXPECT_EQ(folder.name, "F_1") << "one name set for folders and requests of a level";
  ASSERT_EQ(folder.children.size(), 2u);
  const RequestState &login = request_at(folder.children, 0).request;
  EXPECT_EQ(request_at(folder.children, 1).name, "Login_1");
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.url, "{{base}}/users/:id");
  // ":id" occurs in the URL, so it becomes a path parameter without its colon. ":idx" does not
  // occur there, so it stays a query parameter with its name unchanged, and the row with an empty
  // name and value is dropped.
  EXPECT_EQ(login.path_params, (std::vector<KeyValue>{{"id", "7", "", true}}));
  EXPECT_EQ(login.params, (std::vector<KeyValue>{{":idx", "1", "", true}}));
  // Header names are compared without regard to case: the request's "accept" displaces the
  // workspace's "Accept". The folder's header follows the request's own, and Content-Type, which
  // no level set, is added last from bodyType.
  EXPECT_EQ(login.headers, (std::vector<KeyValue>{{"accept", "b", "", true},
                                                  {"X-F", "f", "", true},
                                                  {"Content-Type", "application/json", "", true}}));
  EXPECT_EQ(login.body, "{\"a\":{{n}}}");
  EXPECT_EQ(login.raw_format, RawFormat::json);
  // Neither the request nor its folder names an auth scheme, so the workspace's bearer token is
  // inherited, with its template expression rewritten like any other text.
  EXPECT_EQ(login.auth.kind, AuthKind::bearer);
  EXPECT_EQ(login.auth.token, "{{tok}}");
  EXPECT_EQ(login.settings.timeout_secs, 2u);
  const RequestState &gql = request_at(folder.children, 1).request;
  EXPECT_EQ(gql.body_mode, BodyMode::graph_ql);
  // Yaak holds the variables as a JSON object here, while the request keeps them as text, so they
  // are written out as compact JSON.
  EXPECT_EQ(gql.graphql.variables, "{\"a\":1}");
  // An unsupported scheme on the request still overrides the workspace's. Falling back to the
  // inherited bearer token would send a credential that this request was not set up to use.
  EXPECT_EQ(gql.auth.kind, AuthKind::none);
  const RequestState &up = request_at(items, 2).request;
  ASSERT_EQ(up.multipart_params.size(), 2u);
  EXPECT_EQ(up.multipart_params[0].kind, MultipartKind::file);
  EXPECT_EQ(up.multipart_params[1].value, "{{v}}");

  std::vector<std::string> lines;
  lines.reserve(r.issues.size());
  for (const auto &issue : r.issues)
    lines.push_back(issue.subject + ": " + issue.message);
  // The whole list is compared in order. A rounded time-out is reported once at the level that
  // sets it, not for each request that inherits it. Folder descriptions are reported one by one,
  // but request descriptions, file reads and disabled certificate checks are gathered into one
  // line each for the workspace. The gRPC request has a blank name, so its URL identifies it.
  const std::vector<std::string> expected = {
      "W: Time-out of 2500 ms kept as 3 s — Selvor's time-outs are whole seconds",
      "W / F_1: Time-out of 1500 ms kept as 2 s — Selvor's time-outs are whole seconds",
      "W / F_1: Folder description not imported",
      std::string("W / F_1 / Login_1: Auth scheme \"kerberos\" recorded, but Selvor has no fields "
                  "for it — the request is sent unauthenticated"),
      "W: 1 request description(s) not imported — Selvor keeps no notes on a request",
      std::string("W: Requests read files from this computer when sent: W / Up (/etc/passwd) — "
                  "Selvor asks before reading them"),
      std::string("W: Certificate checks are off for: W / F — turn them back on unless you trust "
                  "the server"),
      "W / grpc://x: Skipped: gRPC request — Selvor sends HTTP only",
  };
  EXPECT_EQ(lines, expected);
}

// ":id" is a path parameter only where the name ends in the URL: at its end or before a
// character that is neither a letter nor a digit, in the Unicode sense.
TEST(YaakExport, PathParametersEndAtTheFirstNonWordCharacter) {
  struct Row {
    const char *url;
    bool path;
  };
  // An underscore continues the name as well, so ":id_x" does not match ":id" and the parameter
  // goes to the query.
  const Row rows[] = {
      {"/users/:id", true},        {"/users/:id/x", true},
      {"/users/:id\u2014x", true}, // an em dash ends the name
      {"/users/:id\u00b7x", true}, // so does a middle dot
      {"/users/:id\u00e9", false}, // a letter continues it
      {"/users/:id\u0663", false}, // so does an Arabic-Indic digit
      {"/users/:id_x", false},
  };
  for (const Row &row : rows) {
    const ImportResult r = imported(fmt::format(R"({{"resources":{{"httpRequests":[
        {{"workspaceId":"w","url":"{}","urlParameters":[{{"name":":id","value":"7"}}]}}]}}}})",
                                                row.url));
    ASSERT_EQ(r.collections.size(), 1u) << row.url;
    const RequestState &request = request_at(r.collections[0].items, 0).request;
    // The single parameter goes either to the path or to the query, so an empty query list means
    // it was taken as a path parameter.
    EXPECT_EQ(request.params.empty(), row.path) << row.url;
  }
}

TEST(YaakExport, TimeOutsRoundUpToWholeSecondsAtAnySize) {
  struct Row {
    const char *value;
    std::uint64_t seconds;
  };
  // The last two rows sit at the top of the signed 64-bit range, where the usual (ms + 999) / 1000
  // would overflow. 9223372036854775807 ms leaves a remainder of 807 and rounds up to ...776 s,
  // while the row ending in 000 divides evenly and must not gain a second. A negative time-out
  // becomes 0.
  const Row rows[] = {{"0", 0},
                      {"-5", 0},
                      {"1", 1},
                      {"1000", 1},
                      {"1001", 2},
                      {"9223372036854775807", 9223372036854776},
                      {"9223372036854775000", 9223372036854775}};
  for (const Row &row : rows) {
    // Each value is tried in both forms: as a plain number on the workspace, inherited by "ws",
    // and as an enabled/value object on the request "own". The doubled braces are literal ones for
    // fmt, and {0} puts the same value in both places.
    const ImportResult r = imported(fmt::format(R"({{"resources":{{
        "workspaces":[{{"id":"w","settingRequestTimeout":{0}}}],
        "httpRequests":[{{"workspaceId":"w","name":"ws"}},
          {{"workspaceId":"w","name":"own","sortPriority":1,
            "settingRequestTimeout":{{"enabled":true,"value":{0}}}}}]}}}})",
                                                row.value));
    ASSERT_EQ(r.collections.size(), 1u) << row.value;
    const auto &items = r.collections[0].items;
    EXPECT_EQ(request_at(items, 0).request.settings.timeout_secs, row.seconds) << row.value;
    EXPECT_EQ(request_at(items, 1).request.settings.timeout_secs, row.seconds) << row.value;
  }
}

using yaak_test::encrypted;
using yaak_test::key_of;

TEST(YaakExport, OpenedValuesLiveInSecretVariables) {
  const YaakWorkspaceKey key = key_of(4);
  const std::string token = encrypted(key, "hunter2");
  // TOKEN marks three places for one and the same sealed value: a variable, the URL and a
  // password, the last in the named value= form. The three uses give the count of 3 in the
  // messages further down.
  const std::string text = R"({"resources":{"workspaces":[{"id":"w","name":"W"}],
    "environments":[{"id":"e","workspaceId":"w","parentModel":"workspace",
      "variables":[{"name":"pw","value":"${[ secure('TOKEN') ]}"}]}],
    "httpRequests":[{"workspaceId":"w","name":"R","url":"http://h?k=${[ secure('TOKEN') ]}",
      "authenticationType":"basic","authentication":{"username":"u","password":"${[ secure(value='TOKEN') ]}"}}]}})";
  std::string with_token = text;
  for (std::size_t at; (at = with_token.find("TOKEN")) != std::string::npos;)
    with_token.replace(at, 5, token);
  const JsonValue document = json(with_token);

  auto opened = import_yaak_export_with_key(document, YaakKeyGiven{key, YaakKeyCheck::opens});
  ASSERT_TRUE(opened) << opened.error();
  const LibraryCollection &c = opened->collections[0];
  const RequestState &r = request_at(c.items, 0).request;
  // The URL and the password hold equal values and so share one generated variable, which keeps
  // the plain text out of both request fields.
  EXPECT_EQ(r.url, "http://h?k={{yaak_secret_1}}");
  EXPECT_EQ(r.auth.password, "{{yaak_secret_1}}");
  // The variable that held the expression takes the plain text itself and is marked secret, since
  // pointing it at a second variable would gain nothing. The generated variable comes after the
  // workspace's own.
  ASSERT_EQ(c.variables.size(), 2u);
  EXPECT_EQ(c.variables[0].key, "pw");
  EXPECT_EQ(c.variables[0].value, "hunter2");
  EXPECT_TRUE(c.variables[0].secret);
  EXPECT_EQ(c.variables[1].key, "yaak_secret_1");
  EXPECT_EQ(c.variables[1].value, "hunter2");
  EXPECT_TRUE(c.variables[1].secret);
  // Issue lines are meant to be read by the user, so a decrypted value must not turn up in one of
  // them.
  for (const auto &issue : opened->issues)
    EXPECT_EQ(issue.message.find("hunter2"), std::string::npos) << issue.message;

  // An unchecked key is still tried on the values. This one differs from the key that sealed them,
  // so nothing opens, yet the import succeeds and reports the failures.
  auto unchecked =
      import_yaak_export_with_key(document, YaakKeyGiven{key_of(9), YaakKeyCheck::unchecked});
  ASSERT_TRUE(unchecked);
  std::vector<std::string> messages;
  for (const auto &issue : unchecked->issues)
    messages.push_back(issue.message);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "The workspace key could not be checked: the workspace's key challenge "
                         "does not decode — values the key does not open arrive as-is");
  EXPECT_EQ(messages[1], "3 encrypted value(s) did not open with the key given — check it "
                         "against Reveal Key in Yaak's workspace settings; they arrive as-is");
  const LibraryCollection &left = unchecked->collections[0];
  // Only pw is left: yaak_secret_1 is created for a value that opens, and none did.
  EXPECT_EQ(left.variables.size(), 1u);
  EXPECT_FALSE(left.variables[0].secret) << "a value left encrypted is no secret of ours";

  // A workspace without a challenge: the key is used, and no line claims a challenge that
  // does not decode.
  const YaakWorkspaceKey stranger = key_of(9);
  auto no_challenge = import_yaak_export_with_key(
      document, YaakKeyGiven{stranger, check_yaak_key(stranger, std::nullopt)});
  ASSERT_TRUE(no_challenge);
  messages.clear();
  for (const auto &issue : no_challenge->issues)
    messages.push_back(issue.message);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "3 encrypted value(s) did not open with the key given — check it "
                          "against Reveal Key in Yaak's workspace settings; they arrive as-is"}));
}

TEST(YaakExport, HostileFolderLinksEndQuickly) {
  // 100,000 folders each inside the one before, and a ring of two.
  std::string folders;
  constexpr int deep = 100000;
  for (int i = 0; i < deep; ++i) {
    // Folder f0 has no parent and each later one names the folder before it, so f99999 is the
    // deepest. Each entry can end in a comma because the two ring folders are appended after the
    // loop.
    folders += R"({"workspaceId":"w","id":"f)" + std::to_string(i) + R"(","name":"n")";
    if (i > 0)
      folders += R"(,"folderId":"f)" + std::to_string(i - 1) + "\"";
    folders += "},";
  }
  folders += R"({"workspaceId":"w","id":"a","folderId":"b","name":"A"},)"
             R"({"workspaceId":"w","id":"b","folderId":"a","name":"B"})";
  const std::string text =
      R"({"resources":{"workspaces":[{"id":"w","name":"W"}],"folders":[)" + folders +
      R"(],"httpRequests":[{"workspaceId":"w","folderId":"a","name":"in ring"},)"
      R"({"workspaceId":"w","folderId":"f99999","name":"deepest"}]}})";
  const JsonValue document = json(text);
  // An import that walked each folder's chain of parents again would not end within the
  // test's time limit.
  auto r = import_yaak_export(document, {});
  ASSERT_TRUE(r);
  const LibraryCollection &c = r->collections[0];
  // The chain is cut at the depth limit and the two ring folders are kept, hence the limit plus
  // two.
  EXPECT_EQ(folder_count(c.items), yaak_folder_depth_limit + 2);
  EXPECT_EQ(r->request_count, 1u) << "the one in the ring";
  std::vector<std::string> messages;
  for (const auto &issue : r->issues)
    messages.push_back(issue.message);
  // With 32 levels kept, f0 to f31 survive and f32 is the folder reported as skipped. Inside it
  // are f33 to f99999, which is 99,967 folders, and the request "deepest". The ring gives one line
  // rather than one for each of its folders.
  const std::vector<std::string> expected = {
      "Skipped: folder nested deeper than 32 levels, with the 99967 folder(s) and 1 request(s) "
      "inside it",
      "Folder \"B\" is inside itself in Yaak (its parents form a loop) — its items are placed at "
      "the top of the collection",
  };
  EXPECT_EQ(messages, expected);
}

TEST(YaakExport, MutatedExportsNeverCrash) {
  std::vector<std::string> seeds =
      support::fixture_texts(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "yaak", {".json"});
  // Besides the fixture texts, the generator is given fragments that matter to this importer:
  // template brackets, secure calls, and the keys that link folders and environments to their
  // parents.
  support::FuzzInputs inputs({"${[", "]}", "secure(", "\"folderId\":", "\"parentId\":", "{", "[",
                              "\"resources\":", "null", "\"workspaceId\":\"w\""},
                             seeds);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = inputs.next();
    // Inputs that are not valid JSON are passed over, since the importer takes a parsed document.
    // Its result is ignored because a refusal is as good as a success here; the test fails only if
    // the process crashes or does not finish.
    if (auto document = parse_json(text))
      (void)import_yaak_export(*document, {});
  }
}

} // namespace
