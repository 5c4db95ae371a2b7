/*
 * Checks the Insomnia importer from its template conversion up to whole exports. The first tests
 * call the template and ordering helpers directly; the later ones parse a document into a
 * JsonValue, pass it to import_insomnia_export and compare the resulting collections, environments
 * and issues. Small inline exports pin exact names, ids and report texts, while a table of fixture
 * files pins counts. The last two tests feed in very deep or circular folder links and mutated
 * text, where finishing at all is part of the check. The tests share no changing state, so they
 * can run in any order.
 */
#include "domain/import/import_file.h"
#include "domain/import/insomnia/insomnia_templates.h"

#include "domain/json/reader.h"
#include "domain/yaml/yaml_json.h"
#include "support/fuzz_inputs.h"
#include "support/process.h"

#include "tests/domain/import/import_tree_counts.h"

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

// A refused import is recorded as a failure with its error text, yet the test goes on with an
// empty ImportResult. Callers therefore assert the number of collections before they index into
// them.
ImportResult imported(const JsonValue &document) {
  auto r = import_insomnia_export(document, {});
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : ImportResult{};
}

// A path that starts at `_` loses that prefix, and its dotted or bracketed parts join with dots:
// `_['a']['b']` becomes a.b. A bare `_` has nothing after the prefix and stays a name of its own.
// An index, a filter, a name that begins with a digit, an unknown tag argument or an unclosed tag
// must come back byte for byte, inner spaces included.
TEST(InsomniaTemplates, ConvertsVariablesAndTags) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"{{ _.base_url }}/users", "{{base_url}}/users"},
      {"{{ _['api key'] }}", "{{api key}}"},
      {"{{ _.auth.token }}", "{{auth.token}}"},
      {"{{ _.a.b }}{{ _['a']['b'] }}", "{{a.b}}{{a.b}}"},
      {"{{ $timestamp }}", "{{$timestamp}}"},
      {"{{ _ }}", "{{_}}"},
      {"{% now 'iso-8601', '' %}", "{{$isoTimestamp}}"},
      {"{% now 'unix' %}", "{{$timestamp}}"},
      {"{% uuid 'v4' %} {% uuid %}", "{{$guid}} {{$guid}}"},
      {"{{ _.items[0] }}", "{{ _.items[0] }}"},
      {"{{ value | upper }}", "{{ value | upper }}"},
      {"{{ 1abc }}", "{{ 1abc }}"},
      {"{% now 'millis' %}", "{% now 'millis' %}"},
      {"a {{ open", "a {{ open"},
      {"a {% open", "a {% open"},
  };
  for (const Case &c : cases) {
    // Fresh notes for each case, since the converter adds to them and this test compares the text
    // alone.
    TemplateTagNotes notes;
    EXPECT_EQ(convert_insomnia_templates(c.in, notes), c.out) << c.in;
  }
}

// The notes gather over several conversions and turn into one issue at the end. `{% now %}` sorts
// before `{% response %}`, and both before `{{ _.items[0] }}`, because % is 0x25 and { is 0x7B. A
// tag is listed by its name without arguments, an expression with its full text.
TEST(InsomniaTemplates, ReportsWhatItLeftInByteOrder) {
  TemplateTagNotes notes;
  for (const char *place : {"W / a", "W / b", "W / c", "W / d", "W / e"}) {
    // The location has to be set before the conversion, which files what it leaves under that
    // place. Five places with three of them named give "W / a; W / b; W / c (+2 more)".
    notes.location = place;
    (void)convert_insomnia_templates("{{ _.items[0] }} {% now 'millis' %}", notes);
  }
  // Both response tags come from one place, so the report names `W / a` once for them. The
  // unclosed tag adds no entry.
  notes.location = "W / a";
  (void)convert_insomnia_templates("{% response 'body', 'req_1', 'x', 'never', 60 %}", notes);
  (void)convert_insomnia_templates("{% response 'body' %}", notes);
  (void)convert_insomnia_templates("a {% open", notes);
  ImportResult result;
  report_unresolved_template_tags(notes, "W", result);
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].subject, "W");
  // The closing sentence about `{% response %}` depends on that tag being listed: the workspace
  // test further down has just `{% now %}`, and its message ends after the places.
  EXPECT_EQ(result.issues[0].message,
            "Insomnia template tag(s) not resolved by Selvor — they arrive verbatim and will be "
            "sent as written, so replace each with an environment variable if the value matters: "
            "{% now %} in W / a; W / b; W / c (+2 more) | {% response %} in W / a | "
            "{{ _.items[0] }} in W / a; W / b; W / c (+2 more). `{% response %}` chains a value "
            "from another request's response; set an environment variable from that response "
            "instead");
  // Empty notes must add no issue, or an import with nothing left over would still carry a
  // warning.
  ImportResult none;
  report_unresolved_template_tags(TemplateTagNotes{}, "W", none);
  EXPECT_TRUE(none.issues.empty());
}

// Arguments are split at commas, trimmed and stripped of either kind of quote. The comma at the
// end opens one more, empty argument, and by the same rule an empty text holds one empty argument,
// not none.
TEST(InsomniaTemplates, ArgumentsSortKeysAndWorkspaceOrder) {
  EXPECT_EQ(template_arguments("'a',  \"b\"  , c,"), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(template_arguments(""), std::vector<std::string>{""});

  // Item 1 has the key -5. Items 2, 4 and 7 have no usable number and sort as zero would. Item 6
  // falls back to 1.5, item 3 to 3 and item 5 to 7. The text "12" doesn't count as a number, or
  // items 5 and 7 would come last.
  const JsonValue list = json(R"([{"metaSortKey":-5,"n":1},{"n":2},{"meta":{"sortKey":3},"n":3},
    {"n":4},{"metaSortKey":"12","meta":{"sortKey":7},"n":5},
    {"metaSortKey":null,"meta":{"sortKey":1.5},"n":6},{"metaSortKey":"12","n":7}])");
  std::vector<const JsonValue *> items;
  for (const JsonValue &v : list.items())
    items.push_back(&v);
  // Items 2, 4 and 7 compare equal, so their order in the result rests on the sort being stable.
  std::stable_sort(items.begin(), items.end(), [](const JsonValue *a, const JsonValue *b) {
    return insomnia_sort_less(*a, *b);
  });
  std::vector<std::string> order;
  order.reserve(items.size());
  for (const JsonValue *v : items)
    order.push_back(v->find("n")->text());
  // A metaSortKey that is no number gives way to meta.sortKey.
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "4", "7", "6", "3", "5"}));

  // Entries without a second value come first, ordered by name. The others go by the second value
  // before the name: y with O precedes x with P.
  std::vector<InsomniaListedWorkspace> ws = {
      {"b", std::nullopt}, {"A", std::nullopt}, {"x", "P"}, {"y", "O"}};
  std::stable_sort(ws.begin(), ws.end(), insomnia_workspace_less);
  std::vector<std::string> names;
  names.reserve(ws.size());
  for (const auto &w : ws)
    names.push_back(w.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "y", "x"}));
}

struct Fixture {
  // Path below the shared import directory; its extension decides whether the JSON or the YAML
  // parser reads the file.
  const char *file;
  std::size_t collections;
  std::size_t requests;
  // Compared with the first collection, and left unchecked when the file gives none.
  std::size_t folders;
  // Checked just for files without a collection, where a base environment shows up as the result's
  // globals.
  std::size_t base_environments;
  // Sum over the result itself and its collections, since sub-environments can be in either place.
  std::size_t sub_environments;
  // Counts issues of the Skipped kind; other issues don't enter it.
  std::size_t skipped;
};

// Counts from the fixtures' SOURCES.md.
const Fixture fixtures[] = {
    {"insomnia/ArtisanCloud__PowerWechatTutorial__Insomnia.json", 1, 486, 116, 1, 0, 0},
    {"insomnia/CX330Blake__PhoenixC2__insomnia.json", 1, 71, 12, 1, 1, 0},
    {"insomnia/Arteco-Global__Mobile-API-Docs__insomnia.json", 1, 22, 5, 1, 5, 0},
    {"insomnia/Kong__insomnia__basic-output.json", 1, 0, 0, 0, 0, 0},
    {"insomnia/Kong__insomnia__pre-request-collection.yaml", 1, 32, 1, 1, 0, 0},
    {"insomnia/Kong__insomnia__auth-types.yaml", 1, 2, 0, 1, 0, 0},
    {"insomnia/Kong__insomnia__graphql.yaml", 1, 3, 0, 1, 0, 0},
    {"insomnia/Kong__insomnia__runner-collection.yaml", 1, 12, 1, 1, 1, 0},
    {"insomnia/alex-piccione__portfolio-2025-api__Insomnia_Collection.yaml", 1, 13, 6, 1, 0, 0},
    {"insomnia/alex-piccione__portfolio-2025-api__Insomnia_Environments.yaml", 0, 0, 0, 1, 2, 0},
    {"bench/Kong__insomnia__collection_1000_requests.yaml", 1, 1001, 0, 1, 0, 0},
    {"yaak/mountain-loop__yaak__importer-insomnia/basic.input.json", 1, 1, 1, 1, 2, 0},
    {"yaak/mountain-loop__yaak__importer-insomnia/version-5.input.yaml", 1, 1, 1, 1, 2, 2},
    {"yaak/mountain-loop__yaak__importer-insomnia/version-5-minimal.input.yaml", 1, 2, 1, 1, 0, 0},
};

class InsomniaFixture : public ::testing::TestWithParam<Fixture> {};

// Runs once for each row of the table, so one failing export doesn't hide the results of the
// others.
TEST_P(InsomniaFixture, ImportsWithItsCounts) {
  const Fixture &f = GetParam();
  const fs::path path = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / f.file;
  const std::string text = support::read_text_file(path);
  // Both parsers fill the same JsonValue, so from here on JSON and YAML exports take one path.
  std::optional<JsonValue> document;
  if (path.extension() == ".json") {
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed) << path;
    document = std::move(*parsed);
  } else {
    auto parsed = yaml::parse_yaml_as_json(text);
    ASSERT_TRUE(parsed) << path;
    document = std::move(*parsed);
  }
  auto result = import_insomnia_export(*document, {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->source, ImportSource::Insomnia);
  ASSERT_EQ(result->collections.size(), f.collections);
  EXPECT_EQ(result->request_count, f.requests);
  // An export with environments alone has no collection at index 0 to look into.
  if (f.collections > 0) {
    EXPECT_EQ(folder_count(result->collections[0].items), f.folders);
  }
  // For the environments-only file the loop adds nothing, so its two sub-environments must be in
  // the result itself. In the workspace tests below they sit in the collection instead.
  std::size_t environments = result->environments.size();
  for (const LibraryCollection &c : result->collections)
    environments += c.environments.size();
  EXPECT_EQ(environments, f.sub_environments);
  // With a collection, the base environment turns into collection variables, as the workspace test
  // below shows, and leaves no globals to count.
  if (f.collections == 0) {
    EXPECT_EQ(result->globals.has_value() ? 1u : 0u, f.base_environments);
  }
  EXPECT_EQ(import_issue_count(*result, ImportIssueKind::Skipped), f.skipped);
}

INSTANTIATE_TEST_SUITE_P(Exports, InsomniaFixture, ::testing::ValuesIn(fixtures));

// One flat resource list, linked by parentId, has to become a tree. It holds two base
// environments, two sub-environments, a folder whose settings its requests inherit, a gRPC item, a
// request whose parent doesn't exist and a cookie jar.
TEST(InsomniaImport, AssemblesTheWorkspace) {
  const ImportResult r = imported(json(R"({"_type":"export","__export_format":4,"resources":[
    {"_id":"wrk","_type":"workspace","name":"Shop"},
    {"_id":"env","_type":"environment","parentId":"wrk","data":{"host":"a","auth":{"user":"a","pass":{}},"n":3}},
    {"_id":"env2","_type":"environment","parentId":"wrk","metaSortKey":1,"data":{"host":"b"}},
    {"_id":"dev","_type":"environment","parentId":"env","name":"Dev","data":{"x":"{{ _.host }}"}},
    {"_id":"prod","_type":"environment","parentId":"env","name":"Prod","metaSortKey":2},
    {"_id":"fld","_type":"request_group","parentId":"wrk","name":"F","description":"d",
     "authentication":{"type":"basic","username":"u","password":"{{ _.pw }}"},
     "headers":[{"name":"x-token","value":"f"}],"environment":{"v":"{% now 'millis' %}"}},
    {"_id":"r1","_type":"request","parentId":"fld","name":"List","method":" patch ",
     "url":"{{ _.host }}/items/:id","pathParameters":[{"name":"id","value":"9"}],
     "parameters":[{"name":"","value":""},{"name":"","value":"only"}],
     "headers":[{"name":"X-Token","value":"r"},{"name":"content-type","value":"text/plain"}],
     "body":{"mimeType":"application/json; charset=utf-8","text":"{}"},"settingFollowRedirects":"off"},
    {"_id":"r2","_type":"request","parentId":"fld","name":"List","metaSortKey":1,
     "authentication":{"type":"bearer","token":"t","prefix":"Token"},
     "body":{"mimeType":"application/graphql","text":"query { a }"}},
    {"_id":"r3","_type":"request","parentId":"fld","name":"List","metaSortKey":2,
     "authentication":{"type":"hawk"},"body":{"mimeType":"text/csv","text":"a,b"}},
    {"_id":"g1","_type":"grpc_request","parentId":"wrk","name":" ","url":"grpc://x"},
    {"_id":"orphan","_type":"request","parentId":"gone","name":"Orphan"},
    {"_id":"jar","_type":"cookie_jar","parentId":"wrk","cookies":[{},{}]}]})"));
  ASSERT_EQ(r.collections.size(), 1u);
  const LibraryCollection &c = r.collections[0];
  EXPECT_EQ(c.name, "Shop");
  // Nested data is flattened to dotted keys, so host, auth.user, auth.pass and n make four
  // variables. The empty object still yields a key, with an empty value, and the number 3 becomes
  // text. The second base environment adds no fifth entry because its host overwrites the first
  // one.
  ASSERT_EQ(c.variables.size(), 4u);
  EXPECT_EQ(c.variables[0].key, "host");
  EXPECT_EQ(c.variables[0].value, "b") << "the later base environment wins in place";
  EXPECT_EQ(c.variables[1].key, "auth.user");
  EXPECT_EQ(c.variables[2].key, "auth.pass");
  EXPECT_EQ(c.variables[2].value, "");
  EXPECT_EQ(c.variables[3].value, "3");
  EXPECT_TRUE(r.environments.empty()) << "they go with the workspace's own collection";
  // Prod has no data and is still kept; its sort key 2 places it after Dev, which has none.
  ASSERT_EQ(c.environments.size(), 2u);
  EXPECT_EQ(c.environments[0].id, "import-environment-1");
  EXPECT_EQ(c.environments[0].name, "Shop / Dev");
  // Template conversion covers environment values as well as request fields.
  EXPECT_EQ(c.environments[0].variables[0].value, "{{host}}");
  EXPECT_EQ(c.environments[1].name, "Shop / Prod");

  // The gRPC item takes no id or name.
  ASSERT_EQ(c.items.size(), 2u);
  const FolderNode &folder = std::get<FolderNode>(c.items[0]);
  EXPECT_EQ(folder.name, "F");
  // The asserted ids 1, 6 and 8 fit one shared counter: the environments take 1 and 2, the
  // folder's requests 3 to 5, the folder itself 6 after its children, the orphan 7 and the
  // collection 8.
  EXPECT_EQ(folder.id, "import-folder-6");
  // The tag in this variable can't be converted, which causes the last line of the report.
  ASSERT_EQ(folder.variables.size(), 1u);
  ASSERT_EQ(folder.children.size(), 3u);
  // Siblings with one name get a numbered suffix in sort order: the request without a sort key
  // keeps `List`, those with keys 1 and 2 become List_1 and List_2. The report uses these final
  // names.
  EXPECT_EQ(request_at(folder.children, 1).name, "List_1");
  EXPECT_EQ(request_at(folder.children, 2).name, "List_2");
  const RequestState &list = request_at(folder.children, 0).request;
  // The exported method is " patch ", so it has to be trimmed and put in upper case.
  EXPECT_EQ(list.method, "PATCH");
  EXPECT_EQ(list.url, "{{host}}/items/:id");
  EXPECT_EQ(list.path_params, (std::vector<KeyValue>{{"id", "9", "", true}}));
  // A row with neither name nor value is dropped; one with a value alone is kept.
  EXPECT_EQ(list.params, (std::vector<KeyValue>{{"", "only", "", true}}));
  // The folder's x-token gives way to the request's X-Token, so names are matched without regard
  // to case. The request's own content-type also keeps the JSON body from adding a second one.
  EXPECT_EQ(list.headers, (std::vector<KeyValue>{{"X-Token", "r", "", true},
                                                 {"content-type", "text/plain", "", true}}));
  // The charset parameter of the media type doesn't stop the body from being read as JSON.
  EXPECT_EQ(list.raw_format, RawFormat::json);
  // This request has no authentication of its own and takes the folder's, with the password
  // template converted.
  EXPECT_EQ(list.auth.kind, AuthKind::basic);
  EXPECT_EQ(list.auth.password, "{{pw}}");
  EXPECT_FALSE(list.settings.follow_redirects);
  const RequestState &gql = request_at(folder.children, 1).request;
  // The body is bare query text instead of a JSON object; it is used as the query, and the report
  // mentions it.
  EXPECT_EQ(gql.body_mode, BodyMode::graph_ql);
  EXPECT_EQ(gql.graphql.query, "query { a }");
  EXPECT_EQ(gql.auth.kind, AuthKind::bearer);
  const RequestState &csv = request_at(folder.children, 2).request;
  EXPECT_EQ(csv.body, "a,b");
  // A CSV body is kept as text, and its type survives as the last header.
  EXPECT_EQ(csv.headers.back().value, "text/csv");
  // The unsupported hawk entry still replaces the folder's basic auth; falling back would send
  // credentials that this request doesn't name.
  EXPECT_EQ(csv.auth.kind, AuthKind::none);
  // Its parent id matches no resource, so the request goes to the top level of the workspace
  // rather than being lost.
  EXPECT_EQ(request_at(c.items, 1).name, "Orphan");
  EXPECT_EQ(c.id, "import-collection-8");

  std::vector<std::string> lines;
  lines.reserve(r.issues.size());
  for (const auto &issue : r.issues)
    lines.push_back(issue.subject + ": " + issue.message);
  // The order is part of the comparison: first the issues in tree order, then the cookie jar, then
  // the template tags of the whole workspace. The gRPC item has a blank name, so its subject shows
  // the URL.
  const std::vector<std::string> expected = {
      "Shop / F: Folder description not imported",
      std::string("Shop / F / List_1: GraphQL body isn't the {query, variables} JSON Insomnia "
                  "writes — imported as the query text"),
      std::string("Shop / F / List_1: Bearer prefix \"Token\" dropped — Selvor always sends "
                  "\"Bearer <token>\""),
      std::string("Shop / F / List_2: Auth scheme \"hawk\" recorded, but Selvor has no fields for "
                  "it — the request is sent unauthenticated"),
      "Shop / grpc://x: Skipped: gRPC request — Selvor sends HTTP only",
      "Shop: 2 cookie(s) in the cookie jar not imported",
      std::string("Shop: Insomnia template tag(s) not resolved by Selvor — they arrive verbatim "
                  "and will be sent as written, so replace each with an environment variable if "
                  "the value matters: {% now %} in Shop / F"),
  };
  EXPECT_EQ(lines, expected);
}

// Members that should be text may hold other JSON. A number turns into its digits, arrays and
// objects into compact JSON, and a header value with a `content` member gives the text of that
// member.
TEST(InsomniaImport, MemberTextsKeepArraysAndObjects) {
  const ImportResult r = imported(json(R"({"resources":[
    {"_id":"wrk","_type":"workspace","name":"W"},
    {"_id":"r1","_type":"request","parentId":"wrk","name":"A","url":5,
     "headers":[{"name":"X","value":[1,2]},{"name":"Y","value":{"content":"c"}}],
     "authentication":{"type":"bearer","token":{"a":1}}},
    {"_id":"r2","_type":"request","parentId":"wrk","name":"B",
     "body":{"mimeType":"application/json","text":{"a":1}}},
    {"_id":"r3","_type":"request","parentId":"wrk","name":"C",
     "body":{"mimeType":"multipart/form-data","params":[{"name":"p","value":[true]}]}}]})"));
  ASSERT_EQ(r.collections.size(), 1u);
  const auto &items = r.collections[0].items;
  const RequestState &a = request_at(items, 0).request;
  EXPECT_EQ(a.url, "5");
  EXPECT_EQ(a.headers, (std::vector<KeyValue>{{"X", "[1,2]", "", true}, {"Y", "c", "", true}}));
  EXPECT_EQ(a.auth.token, R"({"a":1})");
  EXPECT_EQ(request_at(items, 1).request.body, R"({"a":1})");
  const RequestState &c = request_at(items, 2).request;
  ASSERT_EQ(c.multipart_params.size(), 1u);
  EXPECT_EQ(c.multipart_params[0].value, "[true]");
}

// A missing credentialsInBody means the same as false, the Basic header; true moves the client
// credentials into the body of the token request.
TEST(InsomniaImport, ClientCredentialsGoWhereInsomniaSendsThem) {
  struct Case {
    const char *member;
    OAuth2ClientAuth client_auth;
  } cases[] = {
      {"", OAuth2ClientAuth::basic_header},
      {R"(,"credentialsInBody":false)", OAuth2ClientAuth::basic_header},
      {R"(,"credentialsInBody":true)", OAuth2ClientAuth::body},
  };
  for (const Case &c : cases) {
    // The member is spliced in right after clientSecret and brings its own leading comma, which
    // keeps the JSON valid for the empty case too. The closing `}}]}` ends the authentication, the
    // request, the list and the document.
    const ImportResult r = imported(json(std::string(R"({"_type":"export","__export_format":4,
      "resources":[{"_id":"wrk_1","_type":"workspace","name":"W"},
      {"_id":"req_1","_type":"request","parentId":"wrk_1","name":"T","method":"GET",
       "url":"https://example.com/x","authentication":{"type":"oauth2",
       "grantType":"client_credentials","clientId":"a","clientSecret":"b")") +
                                         c.member + "}}]}"));
    ASSERT_EQ(r.collections.size(), 1u) << c.member;
    const AuthState &auth = request_at(r.collections[0].items, 0).request.auth;
    EXPECT_EQ(auth.kind, AuthKind::oauth2) << c.member;
    EXPECT_EQ(auth.oauth2.grant_type, OAuth2GrantType::client_credentials) << c.member;
    EXPECT_EQ(auth.oauth2.client_secret, "b") << c.member;
    EXPECT_EQ(auth.oauth2.client_auth, c.client_auth) << c.member;
  }
}

// Sub-environments name a base environment as their parent, not a workspace, so finding the owner
// takes two links: e2 to b2 to w2.
TEST(InsomniaImport, EachWorkspaceKeepsItsOwnEnvironments) {
  const ImportResult r = imported(json(R"({"_type":"export","__export_format":4,"resources":[
    {"_id":"w1","_type":"workspace","name":"One"},
    {"_id":"w2","_type":"workspace","name":"Two"},
    {"_id":"b1","_type":"environment","parentId":"w1","data":{}},
    {"_id":"b2","_type":"environment","parentId":"w2","data":{}},
    {"_id":"e1","_type":"environment","parentId":"b1","name":"Dev","data":{"h":"1"}},
    {"_id":"e2","_type":"environment","parentId":"b2","name":"Prod","data":{"h":"2"}},
    {"_id":"e3","_type":"environment","parentId":"b2","name":"Stage","metaSortKey":1}]})"));
  ASSERT_EQ(r.collections.size(), 2u);
  EXPECT_EQ(import_test::environment_names(r.collections[0]),
            (std::vector<std::string>{"One / Dev"}));
  EXPECT_EQ(import_test::environment_names(r.collections[1]),
            (std::vector<std::string>{"Two / Prod", "Two / Stage"}));
  EXPECT_EQ(r.collections[1].environments[0].variables[0].value, "2");
  EXPECT_TRUE(r.environments.empty());
}

TEST(InsomniaImport, VersionFiveKindsAndRefusals) {
  const ImportResult env = imported(json(R"({"type":"environment.insomnia.rest/5.0","name":"Env",
    "environments":{"name":"Base","data":{"a":"1"},"subEnvironments":[{"name":"S","data":{"b":"2"}}]}})"));
  // With no workspace to hold them, the base environment becomes the globals and the
  // sub-environment stays at the result level, prefixed with the document's name.
  EXPECT_TRUE(env.collections.empty());
  ASSERT_TRUE(env.globals);
  EXPECT_EQ(env.globals->name, "Base");
  ASSERT_EQ(env.environments.size(), 1u);
  EXPECT_EQ(env.environments[0].name, "Env / S");

  // The document has no name, so a default is used. The item greq_1 counts as gRPC although its
  // method is GET, and wrk_1 isn't taken for a request although it has a URL, so one of three
  // items is imported.
  const ImportResult items = imported(json(R"({"type":"collection.insomnia.rest/5.0","collection":[
    {"meta":{"id":"greq_1"},"method":"GET","name":"g"},{"meta":{"id":"wrk_1"},"url":"u","name":""},
    {"meta":{"id":"req_1","sortKey":-1},"name":"r"}]})"));
  ASSERT_EQ(items.collections.size(), 1u);
  EXPECT_EQ(items.collections[0].name, "Insomnia import");
  EXPECT_EQ(items.request_count, 1u);
  ASSERT_EQ(items.issues.size(), 2u);
  EXPECT_EQ(items.issues[0].message, "Skipped: gRPC request — Selvor sends HTTP only");
  EXPECT_EQ(items.issues[1].subject, "Insomnia import / u");
  EXPECT_EQ(items.issues[1].message, "Skipped: not a request Selvor can read");

  struct Refusal {
    const char *text;
    const char *message;
  };
  const Refusal refusals[] = {
      {R"({"type":"mock.insomnia.rest/5.0"})",
       "Insomnia mock.insomnia.rest/5.0 isn't a collection — export the collection, or its "
       "environment, and re-import"},
      {R"({"resources":[]})", "Insomnia export holds no workspaces or requests"},
      {"[]", "Insomnia export holds no workspaces or requests"},
  };
  // A refusal is an error return, not an empty result with issues. A bare array has no members to
  // look up and must end in the same message as an empty resource list.
  for (const Refusal &r : refusals) {
    auto got = import_insomnia_export(json(r.text), {});
    ASSERT_FALSE(got) << r.text;
    EXPECT_EQ(got.error(), r.message);
  }
}

TEST(InsomniaImport, HostileGroupLinksEndQuickly) {
  std::string resources = R"({"_id":"wrk","_type":"workspace","name":"W"})";
  constexpr int deep = 100000;
  // Folder g0 hangs on the workspace and folder i on folder i - 1, which gives one straight chain
  // from g0 to g99999.
  for (int i = 0; i < deep; ++i)
    resources += R"(,{"_type":"request_group","_id":"g)" + std::to_string(i) +
                 R"(","name":"n","parentId":")" +
                 (i == 0 ? std::string("wrk") : "g" + std::to_string(i - 1)) + "\"}";
  // One request sits at the bottom of the chain. Folders a and b are each other's parent, so no
  // path leads from them to the workspace, and a further request is inside a.
  resources += R"(,{"_type":"request","_id":"deep","parentId":"g99999","name":"deepest"})"
               R"(,{"_type":"request_group","_id":"a","parentId":"b","name":"A"})"
               R"(,{"_type":"request_group","_id":"b","parentId":"a","name":"B"})"
               R"(,{"_type":"request","_id":"r","parentId":"a","name":"in ring"})";
  const JsonValue document = json(R"({"resources":[)" + resources + "]}");
  // An import that walked each folder's chain of parents again would not end within the
  // test's time limit: 100,000 folders deep.
  const ImportResult r = imported(document);
  ASSERT_EQ(r.collections.size(), 1u);
  // Folders g0 to g31 are kept. g32 is skipped with what it contains: 100,000 - 32 - 1 = 99,967
  // folders and the one request at the bottom.
  EXPECT_EQ(folder_count(r.collections[0].items), 32u);
  EXPECT_EQ(r.request_count, 0u);
  std::vector<std::string> messages;
  messages.reserve(r.issues.size());
  for (const auto &issue : r.issues)
    messages.push_back(issue.message);
  // The three equal lines stand for a, b and the request in a. The cut chain gives one line in
  // total, not one per folder.
  const std::vector<std::string> expected = {
      "Skipped: its folders are inside one another in a loop",
      "Skipped: its folders are inside one another in a loop",
      "Skipped: its folders are inside one another in a loop",
      std::string("Skipped: folder nested deeper than 32 levels, with the 99967 folder(s) and 1 "
                  "request(s) inside it"),
  };
  EXPECT_EQ(messages, expected);
}

// Results are ignored: the test passes when no input brings the importer down.
TEST(InsomniaImport, MutatedExportsNeverCrash) {
  // The small exports: mutating the large ones costs minutes under the sanitizers.
  const fs::path root = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import";
  std::vector<std::string> seeds = {
      support::read_text_file(root / "insomnia/Kong__insomnia__basic-output.json"),
      support::read_text_file(root /
                              "yaak/mountain-loop__yaak__importer-insomnia/basic.input.json")};
  // The extra pieces are syntax the importer acts on: template delimiters, parent links, folder
  // types, nesting and OAuth settings.
  support::FuzzInputs inputs({"{{ _.", "}}", "{%", "%}",
                              "\"parentId\":", "\"_type\":\"request_group\"", "{", "[", "null",
                              "\"authentication\":{\"type\":\"oauth2\"}"},
                             seeds);
  // Mutated text that is no longer JSON ends at the parser, so just the inputs that still parse
  // reach the importer.
  for (int i = 0; i < 20000; ++i) {
    const std::string text = inputs.next();
    if (auto document = parse_json(text))
      (void)import_insomnia_export(*document, {});
  }
}

} // namespace
