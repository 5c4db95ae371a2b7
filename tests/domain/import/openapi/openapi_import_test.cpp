/*
 * Checks the import of OpenAPI 3 documents into collections, requests and environments. Most tests
 * write a document as text, parse and import it, then flatten the result into short strings with
 * the helpers at the top, so that one comparison covers names, order, enabled rows or the report.
 * Tables of cases cover parameters and bodies, and the last test sends real YAML and JSON
 * documents through the general entry point. Refusals are checked as error returns, lesser
 * problems as issues in a successful result.
 */
#include "domain/import/import_file.h"
#include "domain/import/openapi/openapi_import.h"
#include "domain/import/openapi/openapi_request.h"
#include "domain/json/reader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

const fs::path openapi_fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "openapi";

// Text that doesn't parse is a mistake in the test itself: it is recorded as a failure, and the
// caller still gets a default JsonValue.
JsonValue openapi_json(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JsonValue();
}

// A refused document is marked as a failure with its error, then replaced by an empty result.
// only_request accepts such a result; tests that index the collections directly rely on the import
// having worked.
ImportResult imported(std::string_view text) {
  auto result = import_openapi(openapi_json(text), {});
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return result ? *result : ImportResult{};
}

// Writes the report as lines of the form "S subject: message", with S for skipped items and W for
// other kinds. Comparing the whole text also catches extra lines and a changed order.
std::string issues(const ImportResult &result) {
  std::string out;
  for (const ImportIssue &issue : result.issues)
    out += std::string(issue.kind == ImportIssueKind::Skipped ? "S " : "W ") + issue.subject +
           ": " + issue.message + "\n";
  return out;
}

// Requests print as name=id and folders as [name:children], with single spaces between siblings. A
// folder T that holds one request B with id import-request-5 gives "[T:B=import-request-5]".
// Children are printed by recursion, so the brackets show the nesting.
std::string tree(const std::vector<CollectionNode> &nodes) {
  std::string out;
  for (const CollectionNode &node : nodes) {
    if (!out.empty())
      out += " ";
    if (const auto *folder = std::get_if<FolderNode>(&node))
      out += "[" + folder->name + ":" + tree(folder->children) + "]";
    else
      out += std::get<RequestItem>(node).name + "=" + std::get<RequestItem>(node).id;
  }
  return out;
}

// Goes down the first child of each folder until it meets a request, so a tagged operation is
// found too; a folder on that way must not be empty. The reference points into the given result,
// or to a static empty request when there is nothing to find. A caller who passes a temporary has
// to copy what it needs within the same statement.
const RequestState &only_request(const ImportResult &result) {
  static const RequestState none;
  if (result.collections.empty() || result.collections[0].items.empty())
    return none;
  const CollectionNode *node = &result.collections[0].items.front();
  while (const auto *folder = std::get_if<FolderNode>(node))
    node = &folder->children.front();
  return std::get<RequestItem>(*node).request;
}

// Each row becomes key=value and a space, with ~ in front of a disabled one. "~a= " is thus a
// disabled row without a value, and an empty list gives an empty text.
std::string rows(const std::vector<KeyValue> &list) {
  std::string out;
  for (const KeyValue &row : list)
    out += (row.enabled ? "" : "~") + row.key + "=" + row.value + " ";
  return out;
}

// An operation of one path, with its parameters and body.
std::string operation_doc(std::string_view operation, std::string_view path = "/p",
                          std::string_view path_params = "[]") {
  // The server entry keeps the warning about missing servers out of reports that a test compares
  // in full. The operation is placed under `get`, and the final `}}}` closes the path item, the
  // paths and the document.
  return std::string(R"({"openapi":"3.0.0","servers":[{"url":"https://api.example.com"}],)"
                     R"("paths":{")") +
         std::string(path) + R"(":{"parameters":)" + std::string(path_params) + R"(,"get":)" +
         std::string(operation) + "}}}";
}

// The version is judged as written: it needs a minor part and no space in front, so "3" and " 3.0"
// fail and are quoted unchanged in the message. A numeric 3.1 is refused as if the key were
// absent.
TEST(OpenApiImport, VersionGate) {
  const std::vector<std::pair<const char *, const char *>> cases = {
      {R"({"openapi":"2.0"})", "Unsupported OpenAPI version: 2.0. Selvor reads 3.0 and 3.1."},
      {R"({"openapi":"3"})", "Unsupported OpenAPI version: 3. Selvor reads 3.0 and 3.1."},
      {R"({"openapi":" 3.0"})", "Unsupported OpenAPI version:  3.0. Selvor reads 3.0 and 3.1."},
      {R"({"swagger":"2.0"})", "Swagger 2.0 — export as OpenAPI 3 and re-import"},
      {R"([])", "Not an OpenAPI document: no `openapi` key"},
      {R"({"openapi":3.1})", "Not an OpenAPI document: no `openapi` key"},
  };
  for (const auto &[document, message] : cases) {
    auto result = import_openapi(openapi_json(document), {});
    ASSERT_FALSE(result) << document;
    EXPECT_EQ(result.error(), message);
  }
  // A 3.2 document passes too, and neither `info` nor `paths` has to be present.
  EXPECT_TRUE(import_openapi(openapi_json(R"({"openapi":"3.2"})"), {}));
}

TEST(OpenApiImport, DocumentLevel) {
  // A blank title counts as missing and gives the default name. A document without servers or
  // operations is still imported, as a collection with a warning.
  const ImportResult empty = imported(R"({"openapi":"3.1.0","info":{"title":"  "},"paths":{}})");
  ASSERT_EQ(empty.collections.size(), 1U);
  EXPECT_EQ(empty.collections[0].name, "Imported Collection");
  EXPECT_EQ(issues(empty),
            "W Imported Collection: No `servers` in the OpenAPI document — request URLs "
            "are the bare path with no host\n");
  EXPECT_EQ(empty.request_count, 0U);
  EXPECT_EQ(imported(R"({"openapi":"3.0.0","info":{"title":42}})").collections[0].name, "42");

  // The first server goes into a collection variable and the remaining three into one environment
  // each, so four servers give one variable and three environments.
  const ImportResult servers = imported(R"({"openapi":"3.0.0","info":{"title":"T"},"servers":[
      {"url":"/one"},{"url":"/two","description":"Staging"},{"url":"/three"},
      {"url":"https://h.example.com/v1"}]})");
  ASSERT_EQ(servers.collections[0].variables.size(), 1U);
  EXPECT_EQ(servers.collections[0].variables[0].value, "/one");
  ASSERT_EQ(servers.environments.size(), 3U);
  // An environment is named after the server's description if there is one, then after the host of
  // an absolute URL, and otherwise after the URL as written.
  EXPECT_EQ(servers.environments[0].name, "Staging");
  EXPECT_EQ(servers.environments[0].id, "import-env-1");
  EXPECT_EQ(servers.environments[0].variables[0].value, "/two");
  EXPECT_EQ(servers.environments[1].name, "/three");
  EXPECT_EQ(servers.environments[2].name, "h.example.com");
  // Relative server URLs give requests that cannot be sent: the report says so.
  EXPECT_NE(issues(servers).find("W T: Server URL \"/one\" is relative — requests cannot be sent "
                                 "until `baseUrl` holds an absolute URL\n"),
            std::string::npos);

  // Placeholders take their defaults: beta, eu, and an empty text for `none`, which leaves the
  // slash at the end. The enum doesn't affect the choice and is merely listed in the warning. The
  // second server has no placeholders and adds nothing to it.
  const ImportResult variables = imported(R"({"openapi":"3.0.0","info":{"title":"T"},"servers":[
      {"url":"https://{edition}.example.com/{area}/{none}","variables":{
        "edition":{"default":"beta","enum":["alpha","beta"]},"area":{"default":"eu"},"none":{}}},
      {"url":"https://x.example.com","variables":{}}]})");
  EXPECT_EQ(variables.collections[0].variables[0].value, "https://beta.example.com/eu/");
  EXPECT_EQ(issues(variables), "W T: Server variable(s) substituted with their default: edition "
                               "(choices: alpha, beta), area, none\n");
}

// Ids come from one counter. Two of the three servers become environments and use up 1 and 2, so
// requests start at 3. Within a path the order is fixed, not taken from the document: /b lists
// post before get, yet get has 4, post 5 and patch 6. The folder and then the collection come last
// with 10 and 11.
TEST(OpenApiImport, OperationsFoldersAndIds) {
  // The first tag decides the folder: the post of /b has T and U and lands in T. An empty tag or
  // an empty tag list leaves the operation at the top level, ahead of the folder. Without a
  // summary the name is the operationId, and without that the method and path.
  const ImportResult result = imported(R"({"openapi":"3.0.0","info":{"title":"T"},
      "servers":[{"url":"https://a.example.com"},{"url":"https://b.example.com"},
        {"url":"https://c.example.com"}],
      "paths":{
        "/a":{"get":{"summary":"A"}},
        "/b":{"trace":{"summary":"Tr"},"post":{"summary":"B","tags":["T","U"]},
              "get":{"summary":"C","tags":[""]},"patch":{"tags":[],"operationId":"op"}},
        "/pets/{petId}":{"get":{"tags":["T"],"deprecated":"true"}},
        "/s":"nope",
        "/l":{"get":{"summary":"A"},"put":{"summary":"B","tags":["T"]}}}})");
  // Operations of one summary keep it as their name; only their files take a suffix.
  EXPECT_EQ(tree(result.collections[0].items),
            "A=import-request-3 C=import-request-4 op=import-request-6 A=import-request-8 "
            "[T:B=import-request-5 GET /pets/{petId}=import-request-7 B=import-request-9]");
  EXPECT_EQ(std::get<FolderNode>(result.collections[0].items.back()).id, "import-folder-10");
  EXPECT_EQ(result.collections[0].id, "import-collection-11");
  // Eight operations are written and seven counted, because trace is left out and takes no id
  // either.
  EXPECT_EQ(result.request_count, 7U);
  const FolderNode &folder = std::get<FolderNode>(result.collections[0].items.back());
  const RequestState &pets = std::get<RequestItem>(folder.children[1]).request;
  // The URL turns braces into the colon form, while the request's name keeps the path as
  // documented.
  EXPECT_EQ(pets.url, "{{baseUrl}}/pets/:petId");
  EXPECT_EQ(pets.method, "GET");
  ASSERT_EQ(pets.path_params.size(), 1U);
  EXPECT_EQ(pets.path_params[0].key, "petId");
  // `deprecated` is the text "true" here and still counts. The path item that is a string costs
  // nothing but itself: /l after it is imported.
  EXPECT_EQ(issues(result), "W T / paths / /pets/{petId} / get: This operation is marked "
                            "`deprecated` in the OpenAPI document\n"
                            "S T / /s: Skipped a path item that is not an object\n");
  // A lone closing brace is ordinary text, while an opening one without its partner still starts a
  // parameter that runs to the end, so `{d` becomes :d.
  EXPECT_EQ(openapi_url_path("/a/{b}/c}/{d"), "/a/:b/c}/:d");
}

// The expected text shows which rows start enabled. An enum gives one row per choice: the default
// is on, or the first choice if the parameter is required and has no default, or else none.
TEST(OpenApiImport, Parameters) {
  struct Case {
    const char *operation;
    const char *path_params;
    const char *query;
  };
  // Outside enums a row is on when it is required or has a value: limit takes its minimum 1, or
  // its default 20 in preference, and x without a value is off. Object properties become dotted
  // names, an array gives one row with the first choice of its items, and a blank name or an
  // unresolved reference gives no row.
  const std::vector<Case> cases = {
      {R"({"parameters":[{"name":"status","in":"query","schema":{"enum":["available","sold"],
          "default":"sold"}}]})",
       "[]", "~status=available status=sold "},
      {R"({"parameters":[{"name":"status","in":"query","required":true,
          "schema":{"enum":["available","sold"]}}]})",
       "[]", "status=available ~status=sold "},
      {R"({"parameters":[{"name":"status","in":"query","schema":{"enum":["a","b"]}}]})", "[]",
       "~status=a ~status=b "},
      {R"({"parameters":[{"name":"limit","in":"query","schema":{"type":"integer","minimum":1}}]})",
       "[]", "limit=1 "},
      {R"({"parameters":[{"name":"limit","in":"query","schema":{"type":"integer","minimum":1,
          "default":20}}]})",
       "[]", "limit=20 "},
      {R"({"parameters":[{"name":"filter","in":"query","schema":{"type":"object",
          "required":["status"],"properties":{"status":{"type":"string"},"tag":{}}}}]})",
       "[]", "filter.status= ~filter.tag= "},
      {R"({"parameters":[{"name":"a","in":"query","schema":{"type":"array",
          "items":{"enum":["a","b"]}}}]})",
       "[]", "a=a "},
      {R"({"parameters":[{"name":"x","in":"query"},{"name":" ","in":"query"},
          {"name":"e","in":"query","examples":{"one":{"value":5}}}]})",
       "[]", "~x= e=5 "},
      {R"({"parameters":[{"$ref":"#/components/parameters/missing"}]})", "[]", ""},
      // An operation parameter takes the place of the path-level one of the same name and place.
      {R"({"parameters":[{"name":"id","in":"query","example":"2"}]})",
       R"([{"name":"q","in":"query","example":"1"},{"name":"id","in":"path"}])", "q=1 id=2 "},
  };
  // The last case has one id in the path and another in the query. They differ in place, so
  // neither replaces the other: the query list keeps q from the path level and adds the
  // operation's id.
  for (const Case &c : cases)
    EXPECT_EQ(rows(only_request(imported(operation_doc(c.operation, "/p", c.path_params))).params),
              c.query)
        << c.operation;

  // The URL decides which path parameters exist: `other` is declared but not in the path and gives
  // no row, while `gone` is in the path but undeclared and gets one. For id, the operation's
  // description overrides that of the path level.
  const ImportResult path = imported(operation_doc(
      R"({"parameters":[{"name":"id","in":"path","description":"op"},
          {"name":"other","in":"path"},{"name":"X-Obj","in":"header","example":{"a":1}},
          {"name":"session","in":"cookie"}]})",
      "/users/{id}/{gone}", R"([{"name":"id","in":"path","description":"path level"}])"));
  const RequestState &request = only_request(path);
  ASSERT_EQ(request.path_params.size(), 2U);
  EXPECT_EQ(request.path_params[0].key, "id");
  EXPECT_EQ(request.path_params[0].description, "op");
  EXPECT_EQ(request.path_params[1].key, "gone");
  EXPECT_TRUE(request.path_params[1].enabled);
  // An object example is written into the header as compact JSON.
  EXPECT_EQ(rows(request.headers), R"(X-Obj={"a":1} )");
  // The cookie parameter accounts for the whole report; the mismatches of `other` and `gone` add
  // no line.
  EXPECT_EQ(issues(path), "S Imported Collection / paths / /users/{id}/{gone} / get: Skipped "
                          "cookie parameter \"session\" — the jar is not a request-authoring "
                          "surface\n");
}

TEST(OpenApiImport, Bodies) {
  struct Case {
    const char *content;
    BodyMode mode;
    RawFormat format;
    const char *body;
    const char *headers;
    const char *report;
  };
  // JSON is chosen even when XML is documented first. Media types match in any case but as a
  // whole, so a charset parameter leads to an empty text body. A string example keeps its quotes
  // in JSON, and a JSON entry with neither schema nor example gives null. A schema's own example
  // is used as given; without one, an integer property gets 0. An XML body declared as text/xml is
  // sent as application/xml.
  const std::vector<Case> cases = {
      {R"({"application/xml":{"example":"<a/>"},"application/json":{"schema":{"type":"object",
          "properties":{"id":{"type":"integer"}}}}})",
       BodyMode::raw, RawFormat::json, "{\n  \"id\": 0\n}", "Content-Type=application/json ",
       "Only \"application/json\" was imported — also documented as: application/xml"},
      {R"({"APPLICATION/JSON":{"example":"s"}})", BodyMode::raw, RawFormat::json, "\"s\"",
       "Content-Type=application/json ", ""},
      {R"({"application/json; charset=utf-8":{}})", BodyMode::raw, RawFormat::text, "", "",
       "Request body media type \"application/json; charset=utf-8\" has no editor — left empty"},
      {R"({"application/json":{"schema":{"$ref":"#/components/schemas/S"}}})", BodyMode::raw,
       RawFormat::json, "{\n  \"given\": true\n}", "Content-Type=application/json ", ""},
      {R"({"application/json":{}})", BodyMode::raw, RawFormat::json, "null",
       "Content-Type=application/json ", ""},
      {R"({"text/xml":{"example":"<x/>"}})", BodyMode::raw, RawFormat::xml, "<x/>",
       "Content-Type=application/xml ", ""},
      {R"({"text/plain":{}})", BodyMode::raw, RawFormat::text, "", "",
       "No example for the text body — left empty"},
      {R"({"application/octet-stream":{}})", BodyMode::binary_file, RawFormat::text, "", "",
       "Request body is `application/octet-stream` — choose a file"},
      {R"({"image/png":{}})", BodyMode::raw, RawFormat::text, "", "",
       "Request body media type \"image/png\" has no editor — left empty"},
  };
  for (const Case &c : cases) {
    // The schema S is part of the document in each case, so the case with a reference can resolve
    // it.
    const ImportResult result = imported(
        std::string(R"({"openapi":"3.0.0","servers":[{"url":"https://h.example.com"}],)"
                    R"("components":{"schemas":{"S":{"type":"object","example":{"given":true}}}},)"
                    R"("paths":{"/p":{"post":{"requestBody":{"content":)") +
        c.content + "}}}}}");
    const RequestState &request = only_request(result);
    EXPECT_EQ(request.body_mode, c.mode) << c.content;
    EXPECT_EQ(request.raw_format, c.format) << c.content;
    EXPECT_EQ(request.body, c.body) << c.content;
    EXPECT_EQ(rows(request.headers), c.headers) << c.content;
    // Cuts the subject and the final newline off a report of one issue. For "W T: x" plus newline
    // the size is 7 and the colon is at 3, so the text starts at 5 and has 7 - 3 - 3 = 1
    // character. A second issue would stay in the text and fail the comparison.
    const std::string report = issues(result);
    EXPECT_EQ(report.empty()
                  ? ""
                  : report.substr(report.find(": ") + 2, report.size() - report.find(": ") - 3),
              c.report)
        << c.content;
  }

  const ImportResult forms =
      imported(R"({"openapi":"3.0.0","servers":[{"url":"https://h.example.com"}],
      "paths":{"/f":{"post":{"requestBody":{"content":{"multipart/form-data":{"schema":{
        "required":["file"],"properties":{"file":{"type":"string","format":"binary"},
        "note":{"description":"n"}}}}}}},
        "put":{"requestBody":{"content":{"application/x-www-form-urlencoded":{"schema":{
          "properties":{"a":{"description":"d"}}}}}}}}}})");
  const std::vector<CollectionNode> &items = forms.collections[0].items;
  // The put request comes first although the document lists post first, by the same fixed method
  // order that numbers the ids.
  const RequestState &put = std::get<RequestItem>(items[0]).request;
  const RequestState &post = std::get<RequestItem>(items[1]).request;
  EXPECT_EQ(put.body_mode, BodyMode::form_url_encoded);
  // The field is neither required nor given a value, so its row starts disabled.
  EXPECT_EQ(rows(put.form_params), "~a= ");
  EXPECT_EQ(post.body_mode, BodyMode::multipart_form);
  ASSERT_EQ(post.multipart_params.size(), 2U);
  // The binary format makes this part a file, and being required turns it on even though no file
  // is chosen yet.
  EXPECT_EQ(post.multipart_params[0].kind, MultipartKind::file);
  EXPECT_TRUE(post.multipart_params[0].enabled);
  EXPECT_EQ(post.multipart_params[1].description, "n");
  EXPECT_NE(issues(forms).find("Multipart part \"file\" is a file — choose a file"),
            std::string::npos);

  // A header row of the operation stops the body from adding its own.
  const RequestState typed = only_request(imported(
      R"({"openapi":"3.0.0","servers":[{"url":"https://h.example.com"}],"paths":{"/p":{"post":{
        "parameters":[{"name":"Content-Type","in":"header","example":"application/vnd+json"}],
        "requestBody":{"content":{"application/json":{"example":{}}}}}}}})"));
  // One row is left, so the type from the parameter is neither doubled nor replaced by
  // application/json.
  EXPECT_EQ(rows(typed.headers), "Content-Type=application/vnd+json ");
}

TEST(OpenApiImport, Security) {
  // A fragment, not a document: it begins at the `components` key and is spliced between other
  // members, so the commas around it come from the strings it is joined to.
  const std::string schemes = R"("components":{"securitySchemes":{
      "code":{"type":"oauth2","flows":{"implicit":{"authorizationUrl":"https://i"},
        "authorizationCode":{"authorizationUrl":"https://a","tokenUrl":"https://t"}}},
      "api_key":{"type":"apiKey","in":"header","name":"X-Key"},
      "P":{"type":"oauth2","flows":{"deviceCode":{}}},
      "basic":{"type":"http","scheme":"Basic"},
      "legacy":{"type":"http","scheme":"Digest"},
      "cookie":{"type":"apiKey","in":"Cookie","name":"c"},
      "query":{"type":"apiKey","in":"QUERY","name":"k"},
      "upper":{"type":"HTTP","scheme":"basic"},
      "alias":{"$ref":"#/components/securitySchemes/basic"}}})";
  // Imports a document whose security stands at the top level and whose single operation has none
  // of its own, so what comes back is the inherited setting. It is returned by value because the
  // import result ends with the call.
  const auto auth = [&](std::string_view security, std::string *report = nullptr) {
    const ImportResult result = imported(
        R"({"openapi":"3.0.0","info":{"title":"T"},"servers":[{"url":"https://h.example.com"}],)" +
        schemes + R"(,"security":)" + std::string(security) + R"(,"paths":{"/p":{"get":{}}}})");
    if (report)
      *report = issues(result);
    return only_request(result).auth;
  };
  // The authorization code flow wins over the implicit one listed before it. Scopes are joined by
  // spaces in the order of the requirement, and the client id, which the document doesn't give, is
  // filled with a variable.
  const AuthState code = auth(R"([{"code":["write:pets","read:pets"]}])");
  EXPECT_EQ(code.kind, AuthKind::oauth2);
  EXPECT_EQ(code.oauth2.authorize_url, "https://a");
  EXPECT_EQ(code.oauth2.access_token_url, "https://t");
  EXPECT_EQ(code.oauth2.scope, "write:pets read:pets");
  EXPECT_EQ(code.oauth2.client_id, "{{oauth_client_id}}");

  std::string report;
  // Entries of the security list are alternatives: the first is applied and the second is named in
  // the report.
  const AuthState key = auth(R"([{"api_key":[]},{"P":[]}])", &report);
  EXPECT_EQ(key.kind, AuthKind::api_key);
  EXPECT_EQ(key.api_key_name, "X-Key");
  EXPECT_EQ(key.api_key_value, "{{apiKey}}");
  EXPECT_EQ(report, "W T: Multiple security requirements listed (OR) — only \"api_key\" was "
                    "applied; also documented: P\n");

  EXPECT_EQ(auth(R"([{}])").kind, AuthKind::none);
  // An empty requirement means no authentication. When it stands first it is applied like any
  // first alternative, here without a warning about the one after it.
  EXPECT_EQ(auth(R"([{},{"api_key":[]}])", &report).kind, AuthKind::none);
  EXPECT_EQ(report, "");
  // A request has one auth state, so of two schemes inside a single entry the first, basic, is
  // used.
  EXPECT_EQ(auth(R"([{"basic":[],"api_key":[]}])").kind, AuthKind::basic);
  // The alias is a reference to the basic scheme and has to be resolved before its kind is known.
  EXPECT_EQ(auth(R"([{"alias":[]}])").username, "{{username}}");
  EXPECT_EQ(auth(R"([{"missing":[]}])", &report).kind, AuthKind::none);
  EXPECT_EQ(report, "S T: Security requirement names undefined scheme \"missing\"\n");
  // The scheme is written as Digest and recorded in lower case; the Cookie location below is
  // treated the same way.
  EXPECT_EQ(auth(R"([{"legacy":[]}])", &report).unsupported_scheme, "http (digest)");
  EXPECT_EQ(report, "W T: Security scheme \"legacy\" (http (digest)) recorded, but Selvor has no "
                    "fields for it\n");
  EXPECT_EQ(auth(R"([{"cookie":[]}])").unsupported_scheme, "apiKey (cookie)");
  // The location matches in any case, as `Basic` does for the http scheme. The `type` in the next
  // check doesn't: HTTP in capitals is recorded as unsupported.
  EXPECT_EQ(auth(R"([{"query":[]}])").api_key_location, ApiKeyLocation::query);
  EXPECT_EQ(auth(R"([{"upper":[]}])").unsupported_scheme, "HTTP");
  // Its one flow is deviceCode, which isn't read, so the scheme counts as having no flow.
  EXPECT_EQ(auth(R"([{"P":[]}])").unsupported_scheme, "oauth2 (no flow)");

  // Repeated alternatives fold into one line that counts them.
  std::string paths;
  // Here each operation has its own security list, in contrast to the top-level list above, so the
  // same alternatives turn up ten times.
  for (int i = 0; i < 10; ++i)
    paths += std::string(i ? "," : "") + "\"/p" + std::to_string(i) +
             R"(":{"get":{"security":[{"api_key":[]},{"P":[]}]}})";
  const ImportResult folded = imported(R"({"openapi":"3.0.0","info":{"title":"T"},)"
                                       R"("servers":[{"url":"https://h.example.com"}],)" +
                                       schemes + R"(,"paths":{)" + paths + "}}");
  // The line carries the subject of the first operation, /p0, and its count includes that one.
  EXPECT_EQ(issues(folded), "W T / paths / /p0 / get: Multiple security requirements listed (OR) "
                            "— only \"api_key\" was applied; also documented: P (10 operations "
                            "affected)\n");
}

// Wide schemas stop at the budget with a report line instead of running for hours.
TEST(OpenApiImport, WideSchemasAreCutShort) {
  // The twenty properties all refer back to Wide itself, so each level has twenty times the values
  // of the one above: 1 + 20 + 400 + 8,000 = 8,421 after three levels. The fourth would add
  // 160,000, which takes the total past the budget of 10,000.
  std::string properties;
  for (int i = 0; i < 20; ++i)
    properties += std::string(i ? "," : "") + "\"p" + std::to_string(i) +
                  R"(":{"$ref":"#/components/schemas/Wide"})";
  const ImportResult result = imported(
      R"({"openapi":"3.1.0","servers":[{"url":"https://h.example.com"}],"components":{"schemas":{)"
      R"("Wide":{"type":"object","properties":{)" +
      properties +
      R"(}}}},"paths":{"/w":{"post":{"requestBody":{"content":{"application/json":{"schema":)"
      R"({"$ref":"#/components/schemas/Wide"}}}}}}}})");
  EXPECT_NE(issues(result).find("Example body cut short after 10000 schema values"),
            std::string::npos);
}

// The real documents import with the operations and tags their sources count.
TEST(OpenApiImport, RealDocuments) {
  struct Case {
    const char *file;
    std::size_t requests;
    // Folders at the top level of the collection; the count doesn't go into them.
    std::size_t folders;
    // Compared with the number of collection variables, so a document with several servers would
    // still count 1 here, as the others become environments.
    std::size_t servers;
  };
  // A document may give no requests at all, as the webhook example does, and still has to import
  // as one collection.
  const std::vector<Case> cases = {
      {"OAI__OpenAPI-Specification__v3.0__petstore.yaml", 3, 1, 1},
      {"OAI__OpenAPI-Specification__v3.0__uspto.yaml", 3, 2, 1},
      {"OAI__OpenAPI-Specification__v3.0__callback-example.yaml", 1, 0, 0},
      {"OAI__OpenAPI-Specification__v3.0__petstore-expanded.json", 4, 0, 1},
      {"OAI__OpenAPI-Specification__v3.1__webhook-example.yaml", 0, 0, 0},
      {"OAI__learn.openapis.org__v3.1__tictactoe.json", 3, 1, 0},
      {"Redocly__museum-openapi-example__openapi.yaml", 8, 3, 1},
      {"Adyen__adyen-openapi__LegalEntityService-v4.json", 34, 8, 1},
      // 78 operations, 5 of them "trace", which the importer leaves out.
      {"mountain-loop__yaak__httpbin.yaml", 78 - 5, 11, 1},
  };
  for (const Case &c : cases) {
    // The raw text is passed without a file name, so both the syntax and the kind of document have
    // to be recognised from the content.
    auto result = import_file(support::read_text_file(openapi_fixtures / c.file));
    ASSERT_TRUE(result) << c.file << ": " << result.error();
    EXPECT_EQ(result->source, ImportSource::OpenApi) << c.file;
    ASSERT_EQ(result->collections.size(), 1U) << c.file;
    const LibraryCollection &collection = result->collections[0];
    std::size_t folders = 0;
    for (const CollectionNode &node : collection.items)
      folders += std::holds_alternative<FolderNode>(node) ? 1 : 0;
    EXPECT_EQ(result->request_count, c.requests) << c.file;
    EXPECT_EQ(folders, c.folders) << c.file;
    EXPECT_EQ(collection.variables.size(), c.servers) << c.file;
  }
  // The general entry point has to recognise a Swagger file and refuse it with the same advice as
  // the direct import, rather than with a message about an unknown format.
  auto swagger = import_file(support::read_text_file(
      openapi_fixtures / "OAI__OpenAPI-Specification__v2.0__json__petstore.json"));
  ASSERT_FALSE(swagger);
  EXPECT_EQ(swagger.error(), "Swagger 2.0 — export as OpenAPI 3 and re-import");
}

} // namespace
