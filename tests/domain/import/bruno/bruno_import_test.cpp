/*
 * Imports JSON collection exports written inline and checks the step from lenient JSON to the
 * typed model. The first tests call the member readers and the auth, request, runtime and example
 * converters directly, and the later ones run whole collections or an environment through the
 * importer. json() and imported() turn text into input and result, while names(), bruno_issues()
 * and first_request() pull out what is compared. The exports mix types on purpose, such as "yes"
 * for true, because values like these have to be read or passed over without failing the import.
 */
#include "domain/import/bruno/bruno_auth.h"
#include "domain/import/bruno/bruno_import.h"
#include "domain/import/bruno/bruno_request.h"
#include "domain/import/import_file.h"
#include "domain/import/import_walk.h"
#include "domain/json/reader.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

// Bad JSON in a test is recorded as a failure with its text, and the test goes on with a default
// value because a function with a result can't use ASSERT_.
JsonValue json(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JsonValue();
}

ImportResult imported(std::string_view text) {
  auto result = import_bruno_json(json(text), {});
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return result ? *result : ImportResult{};
}

// Lists one level and does not descend, so a test that wants the children passes them in itself.
// Folders stand in brackets with no space after them, while a request is followed by one, which
// explains the trailing space in the expected texts.
std::string names(const std::vector<CollectionNode> &nodes) {
  std::string out;
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      out += "[" + folder->name + ":" + folder->id + "]";
    else
      out += std::get<RequestItem>(node).name + ":" + std::get<RequestItem>(node).id + " ";
  }
  return out;
}

// Kind, subject and message of every issue on a line of its own, in the order reported, so an
// extra or misplaced issue fails the comparison.
std::string bruno_issues(const ImportResult &result) {
  std::string out;
  for (const ImportIssue &issue : result.issues)
    out += std::string(issue.kind == ImportIssueKind::Skipped ? "S " : "W ") + issue.subject +
           ": " + issue.message + "\n";
  return out;
}

// Returns a reference into nodes, so the ImportResult they belong to must be kept in a variable
// for as long as the request is used.
const RequestState &first_request(const std::vector<CollectionNode> &nodes) {
  for (const CollectionNode &node : nodes) {
    if (const auto *item = std::get_if<RequestItem>(&node))
      return item->request;
    // Descends into the first folder that has children and returns whatever that gives, without
    // going on to later siblings.
    if (const auto *folder = std::get_if<FolderNode>(&node); folder && !folder->children.empty())
      return first_request(folder->children);
  }
  // Static so that the returned reference stays valid when there is no request.
  static const RequestState none;
  return none;
}

TEST(BrunoMembers, LenientReaders) {
  const JsonValue row = json(R"({"yes":" YES ","zero":0.0,"maybe":"maybe","null":null,
      "plus":"+7","frac":3.5,"big":"18446744073709551616","neg":-1,"n":12,"list":[1]})");
  // Booleans are read from words, trimmed and in any case, and from numbers, with 0.0 as false. An
  // unknown word, null and a missing member all give nullopt, so a caller can tell "not set" from
  // false and keep its default.
  EXPECT_EQ(json_bool_member(row, "yes"), true);
  EXPECT_EQ(json_bool_member(row, "zero"), false);
  EXPECT_EQ(json_bool_member(row, "maybe"), std::nullopt);
  EXPECT_EQ(json_bool_member(row, "null"), std::nullopt);
  EXPECT_EQ(json_bool_member(row, "absent"), std::nullopt);
  // A whole number is accepted as a number or as text with a plus sign. Fractions and negatives
  // give nullopt, and so does 18446744073709551616, which is 2^64 and one more than 64 bits can
  // hold.
  EXPECT_EQ(json_u64_member(row, "plus"), 7U);
  EXPECT_EQ(json_u64_member(row, "frac"), std::nullopt);
  EXPECT_EQ(json_u64_member(row, "big"), std::nullopt);
  EXPECT_EQ(json_u64_member(row, "neg"), std::nullopt);
  EXPECT_EQ(json_u64_member(row, "n"), 12U);
  EXPECT_EQ(json_array_member(row, "list").size(), 1U);
  // A member that is not an array reads as an empty list, so callers can loop without checking its
  // type.
  EXPECT_TRUE(json_array_member(row, "n").empty());
  EXPECT_EQ(json_text_member(row, "n"), "12");
}

TEST(BrunoAuth, ToImported) {
  ImportedAuth bearer = bruno_auth_to_imported(json(R"({"mode":"bearer","bearer":{"token":"t"}})"));
  EXPECT_EQ(bearer.type, "bearer");
  EXPECT_EQ(bearer.token, "t");
  EXPECT_EQ(bearer.access_token, "t"); // OAuth 1.0 falls back on "token"
  // With the two token fields cleared, the rest must equal a blank auth of the same type, which
  // shows that nothing else was filled in.
  bearer.token.clear();
  bearer.access_token.clear();
  EXPECT_EQ(bearer, imported_auth_of_type("bearer"));

  // The mode is spelled with a hyphen but its block sits under a camel-case key, so the mode text
  // alone would not find it.
  const ImportedAuth edgegrid = bruno_auth_to_imported(
      json(R"({"mode":"akamai-edgegrid","akamaiEdgegrid":{"clientToken":"c","baseURL":"b"}})"));
  EXPECT_EQ(edgegrid.type, "akamai-edgegrid");
  EXPECT_EQ(edgegrid.client_token, "c");
  EXPECT_EQ(edgegrid.base_url, "b");

  // The spaces around the mode are trimmed before the matching block is looked up.
  EXPECT_EQ(bruno_auth_to_imported(json(R"({"mode":" basic ","basic":{"username":"u"}})")).username,
            "u");
  // A mode without its block is accepted and gives the blank auth of that type.
  const ImportedAuth bare = bruno_auth_to_imported(json(R"({"mode":"oauth2"})"));
  EXPECT_EQ(bare, imported_auth_of_type("oauth2"));

  // A blank accessToken is passed over for token, but edgegrid_access_token keeps the text as
  // written. "File" is not taken as "file", so the key does not count as a path.
  const ImportedAuth oauth1 = bruno_auth_to_imported(json(
      R"({"mode":"oauth1","oauth1":{"accessToken":"  ","token":"tok","privateKeyType":"File"}})"));
  EXPECT_EQ(oauth1.access_token, "tok");
  EXPECT_EQ(oauth1.edgegrid_access_token, "  ");
  EXPECT_FALSE(oauth1.private_key_is_file);

  // Booleans follow the lenient reader here, so "yes" turns pkce on and "maybe" leaves
  // autoFetchToken unset. A blank credentialsPlacement becomes unset while a blank tokenPlacement
  // is kept as it is. The group an extra parameter came from becomes its usage, and an empty group
  // adds nothing.
  const ImportedAuth oauth2 = bruno_auth_to_imported(json(
      R"({"mode":"oauth2","oauth2":{"pkce":"yes","autoFetchToken":"maybe",
          "credentialsPlacement":"  ","tokenPlacement":"  ",
          "additionalParameters":{"authorization":[],"refresh":[{"name":"a","enabled":"no"}]}}})"));
  EXPECT_EQ(oauth2.pkce, true);
  EXPECT_EQ(oauth2.auto_fetch, std::nullopt);
  EXPECT_EQ(oauth2.credentials_placement, std::nullopt);
  EXPECT_EQ(oauth2.token_placement, "  ");
  ASSERT_EQ(oauth2.additional_parameters.size(), 1U);
  EXPECT_EQ(oauth2.additional_parameters[0].usage, "refresh");
  EXPECT_FALSE(oauth2.additional_parameters[0].enabled);
}

TEST(BrunoRequest, Conversion) {
  const BrunoScopeDefaults defaults;
  // Converts with default scope values, so whatever shows up in the result comes from the request
  // text or from built-in defaults.
  const auto convert = [&](std::string_view text) {
    return convert_bruno_request(json(text), defaults, defaults.settings);
  };
  EXPECT_EQ(convert(R"({})").method, "GET");
  EXPECT_EQ(convert(R"({"method":"  "})").method, "GET");
  EXPECT_EQ(convert(R"({"method":" post "})").method, "POST");

  // "{id}" in the URL becomes ":id", with the row typed "path" in any case supplying its value. Of
  // the two rows without a name, the one that is empty throughout is dropped and the one with a
  // value stays, so four rows give two path and one query parameter.
  const RequestState path = convert(R"({"url":"http://h/users/{id}/{x}","params":[
      {"name":"id","value":"7","type":"path"},{"name":"x","value":"8","type":"PATH"},
      {"name":"","value":""},{"name":"","value":"v"}]})");
  EXPECT_EQ(path.url, "http://h/users/:id/:x");
  ASSERT_EQ(path.path_params.size(), 2U);
  EXPECT_EQ(path.path_params[0].key, "id");
  EXPECT_EQ(path.path_params[0].value, "7");
  ASSERT_EQ(path.params.size(), 1U);
  EXPECT_EQ(path.params[0].value, "v");

  // A Content-Type header of the request's own is kept in any spelling, so none is added for the
  // JSON body.
  const RequestState typed = convert(R"({"headers":[{"name":"content-type","value":"x/y"}],
      "body":{"mode":"json","json":"{}"}})");
  EXPECT_EQ(typed.headers.size(), 1U);
  EXPECT_EQ(typed.raw_format, RawFormat::json);
  // A disabled header does not count as present: the row stays and an enabled Content-Type is
  // added after it.
  const RequestState disabled = convert(R"({"headers":[{"name":"content-type","value":"x/y",
      "enabled":false}],"body":{"mode":"json","json":"{}"}})");
  ASSERT_EQ(disabled.headers.size(), 2U);
  EXPECT_EQ(disabled.headers[1].key, "Content-Type");
  EXPECT_EQ(disabled.headers[1].value, "application/json");

  // For a text body the Content-Type header picks the raw format, here xml. Without one it stays
  // text.
  EXPECT_EQ(convert(R"({"headers":[{"name":"Content-Type","value":"application/xml"}],
      "body":{"mode":"text","text":"<a/>"}})")
                .raw_format,
            RawFormat::xml);
  EXPECT_EQ(convert(R"({"body":{"mode":"text","text":"t"}})").raw_format, RawFormat::text);

  // Variables given as an object are written out as indented JSON, while a string is taken over
  // unchanged.
  const RequestState graphql =
      convert(R"({"body":{"mode":"graphql","graphql":{"query":"q","variables":{"a":1}}}})");
  EXPECT_EQ(graphql.body_mode, BodyMode::graph_ql);
  EXPECT_EQ(graphql.graphql.variables, "{\n  \"a\": 1\n}");
  EXPECT_EQ(convert(R"({"body":{"mode":"graphql","graphql":{"variables":"v"}}})").graphql.variables,
            "v");

  // The selected row gives the file, wherever it stands in the list. When none is selected, the
  // first one is used.
  EXPECT_EQ(convert(R"({"body":{"mode":"file","file":[{"filePath":"a"},
      {"filePath":"b","selected":true}]}})")
                .binary_file,
            "b");
  EXPECT_EQ(
      convert(R"({"body":{"mode":"file","file":[{"filePath":"a"},{"filePath":"b"}]}})").binary_file,
      "a");

  // A file row with two paths becomes two rows, and the row without a name is dropped although it
  // has a value. Three rows remain: a.png, b.png and the disabled t.
  const RequestState multipart = convert(R"({"body":{"mode":"multipartForm","multipartForm":[
      {"name":"f","type":"file","value":["a.png","b.png"]},{"name":"","value":"x"},
      {"name":"t","value":"v","enabled":false}]}})");
  ASSERT_EQ(multipart.multipart_params.size(), 3U);
  EXPECT_EQ(multipart.multipart_params[1].value, "b.png");
  EXPECT_EQ(multipart.multipart_params[1].kind, MultipartKind::file);
  EXPECT_FALSE(multipart.multipart_params[2].enabled);
}

TEST(BrunoRequest, SettingsScriptsAndExamples) {
  const RequestSettings base;
  const auto settings = [&](std::string_view text) {
    return bruno_request_settings(json(text), base);
  };
  // The export counts in milliseconds and the model in whole seconds, rounded up: 1500 gives 2 and
  // 1000 stays 1. Text that is no number gives 0.
  EXPECT_EQ(settings(R"({"settings":{"timeout":1500}})").timeout_secs, 2U);
  EXPECT_EQ(settings(R"({"settings":{"timeout":1000}})").timeout_secs, 1U);
  EXPECT_EQ(settings(R"({"settings":{"timeout":"abc"}})").timeout_secs, 0U);
  EXPECT_FALSE(settings(R"({"settings":{"followRedirects":"off"}})").follow_redirects);
  // A negative limit is not accepted, and the result is 10. The next check shows that settings are
  // also found inside a request member.
  EXPECT_EQ(settings(R"({"settings":{"maxRedirects":-1}})").max_redirects, 10U);
  EXPECT_EQ(settings(R"({"request":{"settings":{"maxRedirects":3}}})").max_redirects, 3U);

  // A blank script is dropped, not kept as an empty one, so res is the only script and the
  // reported count is 1.
  const BrunoRuntimeImport object =
      convert_bruno_runtime(json(R"({"script":{"req":"  ","res":"check"}})"), {});
  ASSERT_EQ(object.runtime.scripts.size(), 1U);
  EXPECT_EQ(object.runtime.scripts[0].kind, ScriptKind::after_response);
  EXPECT_EQ(object.runtime.scripts[0].syntax, ScriptSyntax::bruno);
  EXPECT_EQ(object.scripts, 1U);
  // An array of script lines is joined with newlines and the number 1 in it is passed over. tests
  // becomes a second script of its own kind. The assertion with a blank name is dropped, and the
  // operator "eq" is split off "eq 200" so that the value is 200.
  const BrunoRuntimeImport list = convert_bruno_runtime(json(R"({"script":["a",1,"b"],"tests":"t",
          "assertions":[{"name":"res.status","value":"eq 200"},{"name":" ","value":"x"}]})"),
                                                        {});
  ASSERT_EQ(list.runtime.scripts.size(), 2U);
  EXPECT_EQ(list.runtime.scripts[0].code, "a\nb");
  EXPECT_EQ(list.runtime.scripts[1].kind, ScriptKind::tests);
  ASSERT_EQ(list.runtime.assertions.size(), 1U);
  EXPECT_EQ(list.runtime.assertions[0].value, "200");

  // The parsed JSON is a temporary that lives until the end of this statement, which is long
  // enough because the examples are returned as a vector of their own.
  const std::vector<ResponseExample> examples = bruno_examples(json(R"([
      {"name":"ok","response":{"status":"201","headers":[{"name":"a","value":"1"}],
       "body":{"content":"c"}},"request":{"method":"post","body":{"mode":"json","json":"{}"}}},
      5, {"response":{"status":70000}}])")
                                                                   .items());
  // The 5 is skipped but still takes a place in the numbering, so the unnamed entry after it is
  // "Example 3". Its status of 70000 is out of range and becomes 0, while "201" is read from text.
  ASSERT_EQ(examples.size(), 2U);
  EXPECT_EQ(examples[0].status, 201);
  EXPECT_EQ(examples[0].body, "c");
  EXPECT_EQ(examples[0].request_method, "POST");
  EXPECT_EQ(examples[0].request_body, "{}");
  EXPECT_EQ(examples[0].headers, (std::vector<HeaderPair>{{"a", "1"}}));
  EXPECT_EQ(examples[1].name, "Example 3");
  EXPECT_EQ(examples[1].status, 0);
}

TEST(BrunoImport, Versions) {
  // Version 1 may come as text, with spaces around it, or as a number, and null is taken as well.
  for (const char *version : {R"("1")", "1", R"(" 1 ")", "null"})
    EXPECT_TRUE(import_bruno_json(json(std::string(R"({"version":)") + version + "}"), {}))
        << version;
  // The version is not compared by numeric value: "1.0" is refused just like "2", and the message
  // repeats it as written.
  for (const char *version : {"2", "1.0"}) {
    auto result = import_bruno_json(json(std::string(R"({"version":")") + version + "\"}"), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::string("Unsupported Bruno collection version: ") + version +
                                  ". Selvor reads version 1 exports.");
  }
}

TEST(BrunoImport, TreeOrderNamesAndIds) {
  // Folders come first, by name with case ignored, then requests by seq, and those without a seq
  // last in file order. Ids are numbered in this sorted order. A blank collection name gets a
  // default. Request B keeps its name beside folder "b", so names that differ in case do not
  // clash.
  const ImportResult order = imported(R"({"name":"  ","items":[
      {"type":"http","name":"B","seq":2,"request":{}},{"type":"folder","name":"b"},
      {"type":"http","name":"A","seq":1,"request":{}},{"type":"folder","name":"A"},
      {"type":"http","name":"N1","request":{}},{"type":"http","name":"N2","request":{}}]})");
  ASSERT_EQ(order.collections.size(), 1U);
  EXPECT_EQ(order.collections[0].name, "Imported Collection");
  EXPECT_EQ(names(order.collections[0].items),
            // Siblings share one set of names, so the request after folder "A" is "A_1".
            "[A:import-folder-1][b:import-folder-2]A_1:import-request-3 B:import-request-4 "
            "N1:import-request-5 N2:import-request-6 ");

  // One counter serves every kind of id, and children are numbered before what holds them: request
  // 1, its folder 2, the environment 3 and the collection 4. A name that is not blank keeps its
  // spaces, as " Shop " shows.
  const ImportResult ids = imported(R"({"name":" Shop ","items":[{"type":"folder","name":"F",
      "items":[{"type":"http","name":"R","request":{}}]}],"environments":[{"name":"dev"}]})");
  const LibraryCollection &c = ids.collections[0];
  EXPECT_EQ(c.name, " Shop ");
  EXPECT_EQ(names(c.items), "[F:import-folder-2]");
  EXPECT_EQ(names(std::get<FolderNode>(c.items[0]).children), "R:import-request-1 ");
  ASSERT_EQ(c.environments.size(), 1U);
  EXPECT_EQ(c.environments[0].id, "import-env-3");
  EXPECT_EQ(c.id, "import-collection-4");
  EXPECT_EQ(ids.request_count, 1U);

  // An item without a type is a request if it has a request block and a folder otherwise, which is
  // why Empty becomes one. An item typed http still needs the block, so NoBlock is skipped.
  const ImportResult skipped = imported(R"({"name":"C","items":[
      {"type":"websocket","name":"Login"},{"type":"http","name":"Login","request":{}},
      {"type":"http","name":"Login","request":{}},{"name":"Bare","request":{}},
      {"name":"Empty"},{"type":"http","name":"NoBlock"},7]})");
  // The skipped websocket item still holds the name Login among its siblings, so the two requests
  // after it become Login_1 and Login_2.
  EXPECT_EQ(names(skipped.collections[0].items),
            "[Empty:import-folder-1]Login_1:import-request-2 Login_2:import-request-3 "
            "Bare:import-request-4 ");
  EXPECT_EQ(bruno_issues(skipped),
            "S C / Login: Skipped a `websocket` item — Selvor sends HTTP and "
            "GraphQL requests only\n"
            "S C / NoBlock: Skipped a request with no `request` block\n"
            "S C: Skipped an item that is not an object\n");
}

TEST(BrunoImport, InheritedHeadersAndAuth) {
  // F gives two headers and a bearer token. R overrides one header in another spelling and asks to
  // inherit the auth, while S has nothing of its own.
  const ImportResult result = imported(R"({"name":"C","items":[{"type":"folder","name":"F",
      "root":{"request":{"headers":[{"name":"X-Team","value":"a"},{"name":"X-Other","value":"o"}],
        "auth":{"mode":"bearer","bearer":{"token":"T"}}}},
      "items":[{"type":"http","name":"R","request":{"headers":[{"name":"x-team","value":"b"}],
        "auth":{"mode":"inherit"}}},{"type":"http","name":"S","request":{}}]}]})");
  const RequestState &request = first_request(result.collections[0].items);
  // Header names match without regard to case, so R ends up with two headers, not three, and its
  // own x-team keeps both its spelling and its value.
  ASSERT_EQ(request.headers.size(), 2U);
  EXPECT_EQ(request.headers[0].key, "x-team");
  EXPECT_EQ(request.headers[0].value, "b");
  EXPECT_EQ(request.auth.kind, AuthKind::bearer);
  EXPECT_EQ(request.auth.token, "T");
  // Headers were copied onto two requests, but the report has a single line for the collection.
  EXPECT_EQ(bruno_issues(result),
            "W C: Collection and folder headers were copied onto each request underneath — "
            "Selvor resolves nothing above a request, and a request's own header of the same "
            "name still wins\n");
}

TEST(BrunoImport, ReportLines) {
  // Holds cases that must be reported next to ones that must stay silent: disabled client
  // certificates, the empty vars list of folder F and the variable "other", whose secret flag is
  // "no", give no line. Files read by several requests are gathered in one line, and a key file
  // counts as well as a body file.
  const ImportResult result = imported(R"({"name":"C",
      "root":{"docs":"d","request":{"vars":{"res":[{"name":"a","value":"b"}],
        "req":[{"name":"@v","value":"1"}]}}},
      "brunoConfig":{"proxy":{"enabled":"true"},"clientCertificates":{"enabled":false}},
      "runtimeVariables":{"a":1,"b":2},
      "items":[{"type":"folder","name":"F","root":{"request":{"vars":{"res":[]}}}},
        {"type":"http","name":"R","request":{"docs":"some docs","url":"{{$randomThing}}",
         "body":{"mode":"multipartForm","multipartForm":[{"name":"f","type":"file",
           "value":["/home/u/a.png"]}]}}},
        {"type":"http","name":"K","request":{"auth":{"mode":"oauth1",
          "oauth1":{"privateKey":"/keys/k.pem","privateKeyType":"file"}},
          "body":{"mode":"file","file":[{"filePath":"/etc/data.bin"}]}}}],
      "environments":[{"name":"dev","variables":[{"name":"token","secret":"yes"},
        {"name":"other","secret":"no"},{"name":" "}],"externalSecrets":{"variables":[{},{}]}},
        5]})");
  const std::string lines = bruno_issues(result);
  // The last line is appended from the actual text, so its wording is not fixed here, but it must
  // be about the collection and come after all the others. The check below then looks for the name
  // inside it.
  EXPECT_EQ(lines,
            "W C: Documentation not imported — Selvor has no docs pane yet\n"
            "W C: Collection/folder-level post-response variable(s) not imported\n"
            "W C: Proxy configuration not imported — Selvor has no proxy settings yet, so these "
            "requests will go direct\n"
            "W C: 2 runtime variable(s) not imported — Selvor has no tier above environments; "
            "add them to an environment to keep them resolving\n"
            "W C / R: 1 documentation not imported\n"
            "W C: Requests read files from this computer when sent: C / R (/home/u/a.png); "
            "C / K (/etc/data.bin); C / K (/keys/k.pem) — Selvor asks before reading them\n"
            "W dev: Secret variable \"token\" arrived without a value — Bruno keeps secrets out "
            "of the export, so re-enter it here\n"
            "W dev: 2 externally-managed secret(s) not imported — Selvor reads no secret vault, "
            "so enter these here\n" +
                lines.substr(lines.rfind("W C: ")));
  // The sender leaves "$randomThing" as written: the last line names it.
  EXPECT_NE(lines.substr(lines.rfind("W C: ")).find("$randomThing"), std::string::npos);
  const LibraryCollection &c = result.collections[0];
  // The "@" in front of "v" is not part of the name and is removed. The res variable is reported
  // above and does not turn up here.
  ASSERT_EQ(c.variables.size(), 1U);
  EXPECT_EQ(c.variables[0].key, "v");
  ASSERT_EQ(c.environments.size(), 2U);
  // The row with a blank name is dropped, leaving token and other.
  EXPECT_EQ(c.environments[0].variables.size(), 2U);
  EXPECT_TRUE(c.environments[0].variables[0].secret);
  // The 5 in the list is not an object, yet it still gives an environment, under a default name.
  EXPECT_EQ(c.environments[1].name, "Imported");
}

// A single environment can be imported by itself. It arrives in the result's own environments
// list, not inside a collection, and the local flag on a variable is carried over.
TEST(BrunoImport, EnvironmentFile) {
  auto result = import_bruno_environment(
      json(R"({"name":"dev","variables":[{"name":"a","value":"1","local":true}]})"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->environments.size(), 1U);
  EXPECT_EQ(result->source, ImportSource::BrunoEnvironment);
  EXPECT_EQ(result->environments[0].name, "dev");
  EXPECT_TRUE(result->environments[0].variables[0].local);
}

} // namespace
