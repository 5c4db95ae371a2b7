/*
 * Runs small Postman documents, written inline as JSON text, through the converters for requests,
 * auth blocks, saved examples and environments, and through the whole-file import, then compares
 * the outcome with values built by hand. The first tests call one converter on its own. The
 * collection tests go through import_file, where names, ids, inherited settings and reported
 * issues come together. Most tests walk a table and print the case on a mismatch. The helpers that
 * parse or convert record a failure and then return a default value, so the test goes on to its
 * own checks.
 */
#include "domain/import/import_file.h"
#include "domain/import/postman/postman_import.h"

#include "domain/json/reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::importing;

// Bad JSON in a table shows up as a failed expectation with the text beside it; the default value
// returned then spares the caller from dereferencing an empty result.
JsonValue postman_json(std::string_view text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : JsonValue();
}

// The third field stays empty and the row is switched on unless told otherwise, so a table entry
// spells out false just for a disabled row.
KeyValue row(std::string key, std::string value, bool enabled = true) {
  return {std::move(key), std::move(value), "", enabled};
}

// Default auth and settings are passed in, so what a test sees comes from the block alone. Not for
// blocks that should be refused, since a refusal is recorded here as a failure.
RequestState request_of(std::string_view block) {
  auto r = convert_postman_request(postman_json(block), AuthState{}, RequestSettings{});
  EXPECT_TRUE(r) << block;
  return r ? *r : RequestState{};
}

// Pins where a query ends up. A request that is bare text keeps "?b=1" in its URL and gets no
// rows, while a URL inside a request object hands its query to params. If raw says id=1 but the id
// row is disabled, raw keeps its query and the row stays, switched off, beside it.
TEST(PostmanRequest, Urls) {
  struct Case {
    const char *name;
    // The request block itself, which may be a JSON string as well as an object.
    const char *block;
    std::string url;
    std::vector<KeyValue> params;
  };
  const std::vector<Case> cases = {
      {"a URL text keeps its query, loses its fragment",
       R"("https://x/a?b=1#frag")",
       "https://x/a?b=1",
       {}},
      {"raw with a matching enabled row",
       R"({"url":{"raw":"{{host}}/a?id=1#f","query":[{"key":"id","value":"1"}]}})",
       "{{host}}/a",
       {row("id", "1")}},
      {"raw with the row disabled keeps the query",
       R"({"url":{"raw":"{{host}}/a?id=1","query":[{"key":"id","value":"1","disabled":true}]}})",
       "{{host}}/a?id=1",
       {row("id", "1", false)}},
      {"rebuilt from its parts",
       R"({"url":{"protocol":"https","host":["api","example"],"port":"8443","path":["v1","users"],
          "query":[{"key":"flag","value":""}]}})",
       "https://api.example:8443/v1/users",
       {row("flag", "")}},
      {"raw pairs without a query array",
       R"({"url":{"raw":"https://x/a?a=1&b=2"}})",
       "https://x/a",
       {row("a", "1"), row("b", "2")}},
      {"a URL string in a request object",
       R"({"url":"https://x/p?q=1"})",
       "https://x/p",
       {row("q", "1")}},
      {"host parts as objects",
       R"({"url":{"host":[{"value":"h"},"com"],"path":"/p"}})",
       "h.com/p",
       {}},
      {"a number URL", R"({"url":5})", "5", {}},
  };
  for (const Case &c : cases) {
    const RequestState r = request_of(c.block);
    EXPECT_EQ(r.url, c.url) << c.name;
    EXPECT_EQ(r.params, c.params) << c.name;
  }
}

// Header text is split at line ends, with or without a carriage return, and a line without a colon
// is dropped. Path parameters follow the ":name" parts of the URL and not the variable list: "id"
// finds its 7, "other" has no variable and gets an empty value, and "gone" has no place in the URL
// and vanishes.
TEST(PostmanRequest, MethodHeadersAndPathVariables) {
  const RequestState r = request_of(R"({"method":" post ","header":"A: 1\r\nB:2\nnocolon\n",
      "url":{"raw":"https://x/:id/:other","variable":[{"key":"id","value":"7"},{"key":"gone","value":"x"}]}})");
  // Blanks around the method are cut and its letters raised, so " post " becomes "POST".
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.headers, (std::vector<KeyValue>{row("A", "1"), row("B", "2")}));
  EXPECT_EQ(r.path_params, (std::vector<KeyValue>{row("id", "7"), row("other", "")}));
  // An empty object still counts as a request; its missing method falls back to GET.
  EXPECT_EQ(request_of(R"({})").method, "GET");
  EXPECT_EQ(request_of(R"({"header":[{"key":"X","value":"1","disabled":true}]})").headers,
            (std::vector<KeyValue>{row("X", "1", false)}));
  // A request block has to be a string or an object. The converter is called directly because
  // request_of would report the expected refusal as a failure.
  for (const char *refused : {"5", "null", "[]", "true"})
    EXPECT_FALSE(convert_postman_request(postman_json(refused), AuthState{}, RequestSettings{}))
        << refused;
}

// Covers how the body mode picks the fields that get filled, and when the body adds a header row
// of its own.
TEST(PostmanRequest, Bodies) {
  struct Case {
    const char *name;
    const char *block;
    // Left empty where the body must leave no trace, as with a disabled body or mode "none".
    std::function<void(RequestState &)> expected; // over a default request
  };
  const std::vector<Case> cases = {
      {"raw JSON adds a Content-Type",
       R"({"body":{"mode":"raw","raw":"{}","options":{"raw":{"language":"JSON"}}}})",
       [](RequestState &r) {
         // The language is matched in either letter case, and with no content type among the
         // headers one is added to fit the JSON format.
         r.body = "{}";
         r.raw_format = RawFormat::json;
         r.headers = {row("Content-Type", "application/json")};
       }},
      {"raw JSON with an enabled content type adds nothing",
       R"({"header":[{"key":"content-type","value":"text/json"}],
           "body":{"mode":"raw","raw":"{}","options":{"raw":{"language":"json"}}}})",
       [](RequestState &r) {
         // The header name is compared without regard to case, so "content-type" counts as present
         // and its text/json is left as written.
         r.body = "{}";
         r.raw_format = RawFormat::json;
         r.headers = {row("content-type", "text/json")};
       }},
      {"graphql language takes the header's format",
       R"({"header":[{"key":"Content-Type","value":"application/xml"}],
           "body":{"mode":"raw","raw":"<a/>","options":{"raw":{"language":"graphql"}}}})",
       [](RequestState &r) {
         // "graphql" does not settle a raw format, so the Content-Type header decides:
         // application/xml gives xml.
         r.body = "<a/>";
         r.raw_format = RawFormat::xml;
         r.headers = {row("Content-Type", "application/xml")};
       }},
      {"an empty raw JSON body keeps its format for a script to fill",
       R"({"body":{"mode":"raw","raw":"","options":{"raw":{"language":"json"}}}})",
       [](RequestState &r) {
         // The body text stays empty, yet format and header are set just as for a filled body.
         r.raw_format = RawFormat::json;
         r.headers = {row("Content-Type", "application/json")};
       }},
      {"no language, no header: text", R"({"body":{"mode":"raw","raw":"hi"}})",
       [](RequestState &r) { r.body = "hi"; }},
      {"disabled body", R"({"body":{"mode":"raw","raw":"hi","disabled":true}})", {}},
      {"mode none", R"({"body":{"mode":"none","raw":"hi"}})", {}},
      {"urlencoded", R"({"body":{"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"},{}]}})",
       [](RequestState &r) {
         // The empty object in the list has no key and yields no row.
         r.body_mode = BodyMode::form_url_encoded;
         r.form_params = {row("a", "1")};
       }},
      {"formdata files and a text row with src",
       R"({"body":{"mode":"formdata","formdata":[
           {"key":"f","type":"file","src":["/a","/b"]},
           {"key":"t","type":"text","src":"/c"},
           {"key":"v","value":"x","disabled":true},
           {"key":"","value":"dropped"}]}})",
       [](RequestState &r) {
         // One file row with two paths in src becomes two rows under the same key "f". A row with
         // a src path is taken as a file even when its type says text, as "t" shows. The disabled
         // row is kept but switched off, and the row with an empty key is dropped although it has
         // a value.
         r.body_mode = BodyMode::multipart_form;
         r.multipart_params = {{"f", "/a", MultipartKind::file, "", "", true},
                               {"f", "/b", MultipartKind::file, "", "", true},
                               {"t", "/c", MultipartKind::file, "", "", true},
                               {"v", "x", MultipartKind::text, "", "", false}};
       }},
      {"file body", R"({"body":{"mode":"file","file":{"src":"/data.bin"}}})",
       [](RequestState &r) {
         r.body_mode = BodyMode::binary_file;
         r.binary_file = "/data.bin";
       }},
      {"graphql variables as an object",
       R"({"body":{"mode":"graphql","graphql":{"query":"{a}","variables":{"x":1}}}})",
       [](RequestState &r) {
         // Variables given as an object are written out as indented JSON text, because the request
         // holds them as a string.
         r.body_mode = BodyMode::graph_ql;
         r.graphql = {"{a}", "{\n  \"x\": 1\n}"};
       }},
      {"graphql variables null",
       R"({"body":{"mode":"graphql","graphql":{"query":"{a}","variables":null}}})",
       [](RequestState &r) {
         // Null variables turn into empty text, not into the word "null".
         r.body_mode = BodyMode::graph_ql;
         r.graphql = {"{a}", ""};
       }},
  };
  for (const Case &c : cases) {
    // Starting from a default request means that a field the case does not mention has to keep its
    // default too.
    RequestState expected;
    // Calling an empty std::function throws, so a case with {} skips this step and expects the
    // default request.
    if (c.expected)
      c.expected(expected);
    EXPECT_EQ(request_of(c.block), expected) << c.name;
  }
}

// Auth parameters come either as an object of names and values (2.0) or as an array of key/value
// rows (2.1); both shapes must give the same config. Parameters are read from the member named
// after the type, so a basic auth with its username under "bearer" yields nothing.
TEST(PostmanAuth, ConfigOfBothShapes) {
  struct Case {
    const char *name;
    const char *auth;
    std::function<void(ImportedAuth &)> expected; // over the type with pkce off
  };
  const std::vector<Case> cases = {
      {"2.0 bearer with a number token", R"({"type":"bearer","bearer":{"token":5}})",
       [](ImportedAuth &a) {
         // A bearer token fills both fields, and the number 5 is turned into the text "5".
         a.token = "5";
         a.access_token = "5";
       }},
      {"2.1 bearer row",
       R"({"type":"bearer","bearer":[{"key":"token","value":5,"type":"string"}]})",
       [](ImportedAuth &a) {
         a.token = "5";
         a.access_token = "5";
       }},
      {"2.1 apikey",
       R"({"type":"apikey","apikey":[{"key":"key","value":"k"},{"key":"value","value":"v"},{"key":"in","value":"query"}]})",
       [](ImportedAuth &a) {
         // The "in" parameter becomes the placement; "key" and "value" here are names of
         // parameters inside the rows.
         a.key = "k";
         a.value = "v";
         a.placement = "query";
       }},
      {"oauth2 authorization code",
       R"({"type":"oauth2","oauth2":{"grant_type":"authorization_code"}})",
       [](ImportedAuth &a) { a.grant_type = "authorization_code"; }},
      {"oauth2 with pkce",
       R"({"type":"oauth2","oauth2":{"grant_type":"authorization_code_with_pkce","client_authentication":"body"}})",
       [](ImportedAuth &a) {
         // PKCE is switched on by the grant type itself, whose full name is kept.
         a.grant_type = "authorization_code_with_pkce";
         a.pkce = true;
         a.credentials_placement = "body";
       }},
      {"oauth1 placement and body hash",
       R"({"type":"oauth1","oauth1":{"addParamsToHeader":"false","includeBodyHash":"TRUE"}})",
       [](ImportedAuth &a) { a.oauth1_placement = "query"; }},
      {"parameters under another member", R"({"type":"basic","bearer":{"username":"u"}})", {}},
      {"the first of two rows",
       R"({"type":"bearer","bearer":[{"key":"token","value":"a"},{"key":"token","value":"b"}]})",
       [](ImportedAuth &a) {
         // With a repeated auth parameter the first row wins, unlike variables, where the last
         // enabled row counts.
         a.token = "a";
         a.access_token = "a";
       }},
  };
  for (const Case &c : cases) {
    const JsonValue auth = postman_json(c.auth);
    // Starts from the blank config of the case's own type. The pointer from find is used
    // unchecked, so a new case must carry a "type".
    ImportedAuth expected = imported_auth_of_type(auth.find("type")->text());
    // Has to come before the case's own changes, or the PKCE case could not turn it back on.
    expected.pkce = false;
    if (c.expected)
      c.expected(expected);
    EXPECT_EQ(postman_auth_config(auth), expected) << c.name;
  }
  // From here the config also takes the second step, from ImportedAuth to the AuthState a request
  // holds.
  const AuthState ntlm = convert_imported_auth(
      postman_auth_config(
          postman_json(R"({"type":"ntlm","ntlm":{"username":"u","password":"p","domain":"D"}})")),
      AuthState{}, OAuth2ClientAuth::basic_header);
  EXPECT_EQ(ntlm.kind, AuthKind::ntlm);
  EXPECT_EQ(ntlm.username, "u");
  EXPECT_EQ(ntlm.ntlm_domain, "");
  const AuthState oauth2 = convert_imported_auth(
      postman_auth_config(
          postman_json(R"({"type":"oauth2","oauth2":{"grant_type":"authorization_code"}})")),
      AuthState{}, OAuth2ClientAuth::basic_header);
  // The plain authorization code grant must still be without PKCE after that step. The block names
  // no client authentication, so the basic_header passed in is what comes out.
  EXPECT_FALSE(oauth2.oauth2.pkce);
  EXPECT_EQ(oauth2.oauth2.client_auth, OAuth2ClientAuth::basic_header);
}

// Unnamed examples are numbered by their place in the array. The bare 7 gives no example but still
// uses up number 2, so the blank name after it becomes "Example 3".
TEST(PostmanExamples, SavedResponses) {
  const JsonValue responses = postman_json(R"([
      {"code":" 404 ","header":"A: 1\nB: 2","originalRequest":{"method":"get",
        "url":{"raw":"","host":["h"],"path":["p"]},"body":{"mode":"raw","raw":"x"}}},
      7,
      {"name":"\n  ","code":404.0,"originalRequest":{"url":{"raw":"https://x/#f"},
        "body":{"mode":"RAW","raw":"y"},"header":[{"key":"D","value":"1","disabled":true}]}},
      {"name":"a\nb","code":70000,"originalRequest":{"body":{"mode":"urlencoded"}}}])");
  PostmanExamples examples(&responses);
  std::vector<ResponseExample> got;
  // next() returns an empty optional once the array is used up, which ends the loop.
  while (auto e = examples.next())
    got.push_back(std::move(*e));
  // An assertion, since the lines below index three entries and would read past the end of a
  // shorter list.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, "Example 1");
  // The code may be text with blanks around it: " 404 " is read as 404.
  EXPECT_EQ(got[0].status, 404);
  EXPECT_EQ(got[0].headers, (std::vector<HeaderPair>{{"A", "1"}, {"B", "2"}}));
  EXPECT_EQ(got[0].request_method, "GET");
  // An empty raw counts as missing, so the URL is built from host and path.
  EXPECT_EQ(got[0].request_url, "h/p");
  EXPECT_EQ(got[0].request_body, "x");
  EXPECT_EQ(got[1].name, "Example 3");
  // A code written as 404.0 is not taken as a status and gives 0, as does 70000 further down.
  EXPECT_EQ(got[1].status, 0);
  // The fragment survives here, whereas the request converter cuts it off.
  EXPECT_EQ(got[1].request_url, "https://x/#f");
  // The body mode is matched by exact case, so "RAW" gives no body.
  EXPECT_EQ(got[1].request_body, "");
  // HeaderPair has no enabled flag in these lists, and the disabled header is listed like the
  // others.
  EXPECT_EQ(got[1].request_headers, (std::vector<HeaderPair>{{"D", "1"}}));
  // A line break inside a name is replaced by a blank to keep the name on one line.
  EXPECT_EQ(got[2].name, "a b");
  EXPECT_EQ(got[2].status, 0);
  EXPECT_EQ(got[2].request_method, "");
}

// The scope word decides between globals and an environment. It is compared without regard to case
// but not trimmed, so "GLOBALS" matches and "globals " does not.
TEST(PostmanEnvironment, EnvironmentsAndGlobals) {
  struct Case {
    const char *name;
    const char *document;
    bool globals;
    std::string env_name;
    // The key and secret flag of each variable expected to survive, in order. Rows with a blank
    // key and entries that are not objects are dropped, so the four values of the "no name" case
    // leave two.
    std::vector<std::pair<std::string, bool>> keys_secret;
  };
  const std::vector<Case> cases = {
      {"globals in capitals",
       R"({"_postman_variable_scope":"GLOBALS","name":"g","values":[]})",
       true,
       "g",
       {}},
      {"globals with a blank is an environment",
       R"({"_postman_variable_scope":"globals ","name":"g","values":[]})",
       false,
       "g",
       {}},
      {"no name",
       R"({"values":[{"key":" ","value":"x"},5,{"key":"a","type":"SECRET"},
          {"key":"b","enabled":false}]})",
       false,
       "Imported",
       {{"a", true}, {"b", false}}},
      {"blanks kept", R"({"name":" dev "})", false, " dev ", {}},
      {"an array", R"([1])", false, "Imported", {}},
  };
  for (const Case &c : cases) {
    const ImportAnswer result = import_postman_environment(postman_json(c.document));
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->source, ImportSource::PostmanEnvironment);
    ASSERT_EQ(result->globals.has_value(), c.globals) << c.name;
    // A document fills one of the two places: globals leave the environment list empty, and an
    // environment leaves globals unset.
    ASSERT_EQ(result->environments.size(), c.globals ? 0u : 1u) << c.name;
    const Environment &env = c.globals ? *result->globals : result->environments[0];
    EXPECT_EQ(env.id, "import-env-1");
    EXPECT_EQ(env.name, c.env_name) << c.name;
    std::vector<std::pair<std::string, bool>> keys;
    keys.reserve(env.variables.size());
    for (const EnvVar &v : env.variables)
      keys.emplace_back(v.key, v.secret);
    EXPECT_EQ(keys, c.keys_secret) << c.name;
    // Two rows occur just in the "no name" case, whose second row, "b", is written with enabled
    // false.
    if (c.keys_secret.size() == 2) {
      EXPECT_FALSE(env.variables[1].enabled);
    }
  }
}

// Takes the same road as a real file, from text through format detection to the finished result. A
// failed import is recorded with its message and gives an empty result.
ImportResult collection_of(std::string_view text) {
  auto result = import_file(text);
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return result ? *result : ImportResult{};
}

// A wrong index or a folder at that place throws, which ends the test with a failure instead of
// reading the wrong node. The reference points into the list passed in, so the result must outlive
// it.
const RequestItem &request_at(const std::vector<CollectionNode> &nodes, std::size_t i) {
  return std::get<RequestItem>(nodes.at(i));
}

TEST(PostmanCollection, SchemaCheck) {
  const std::string refused = "Unsupported Postman schema: {}. Selvor reads Collection v2.0 and "
                              "v2.1 — re-export from Postman as v2.1.";
  struct Case {
    const char *schema;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"   ", true},
      {"https://schema.getpostman.com/json/collection/v2.1.0/collection.json", true},
      {"https://schema.postman.com/json/collection/v2.0.0/collection.json", true},
      {"https://schema.getpostman.com/json/collection/v1.0.0/collection.json", false},
      {"https://example.com/json/collection/v2.1.0/collection.json", false},
  };
  for (const Case &c : cases) {
    // The schema is pasted into the JSON unescaped, so a new case must not contain quotes or
    // backslashes.
    const std::string doc =
        std::string(R"({"info":{"name":"N","schema":")") + c.schema + R"("},"item":[]})";
    const ImportAnswer result = import_file(doc);
    if (c.accepted) {
      EXPECT_TRUE(result) << c.schema;
    } else {
      ASSERT_FALSE(result) << c.schema;
      EXPECT_EQ(result.error(), "Unsupported Postman schema: " + std::string(c.schema) +
                                    ". Selvor reads Collection v2.0 and v2.1 — re-export from "
                                    "Postman as v2.1.");
    }
  }
  // A collection wrapped in an outer "collection" member is unwrapped, and an info that is not an
  // object leaves the default name.
  const ImportResult unnamed = collection_of(R"({"collection":{"item":[],"info":5}})");
  ASSERT_EQ(unnamed.collections.size(), 1u);
  EXPECT_EQ(unnamed.collections[0].name, "Imported Collection");
}

// One document with the odd items a walk can meet, to pin numbering, renaming and report order
// together. Ids come from a single counter and children are numbered before their parent: r1 and
// r2 take 1 and 2, folder A takes 3, and the collection itself comes last with 9.
TEST(PostmanCollection, WalkNamesIdsAndReport) {
  const ImportResult result = collection_of(R"({"info":{"name":"C"},
    "event":[{"listen":"prerequest","script":{"exec":["var a = 1;"]}}],
    "variable":[{"key":" "},{"key":"a","value":"1","type":"SECRET"}],
    "item":[
      {"name":"A","event":[{"listen":"test","script":{"exec":["x;"]}}],
       "item":[{"name":"r1","request":"https://x/1"},{"name":"r2","request":"https://x/{{$nope}}"}]},
      {"name":"r3","request":{"url":"https://x/3"}},
      {"name":"r3","request":5},
      {"name":"r3","request":"https://x/3b"},
      "odd",
      {"name":"both","request":"https://x/b","item":[{"name":"inner","request":"https://x/i"}]},
      {"name":"empty"},
      {"name":"blank","event":[{"listen":"test","script":{"exec":["",""]}}],"request":"https://x"}
    ]})");
  ASSERT_EQ(result.collections.size(), 1u);
  const LibraryCollection &c = result.collections[0];
  EXPECT_EQ(c.runtime.scripts.size(), 1u);
  EXPECT_EQ(c.runtime.scripts[0].kind, ScriptKind::before_request);
  // The variable with a blank key is dropped, so just "a" is left.
  ASSERT_EQ(c.variables.size(), 1u);
  EXPECT_TRUE(c.variables[0].secret);
  EXPECT_TRUE(c.variables[0].enabled);
  ASSERT_EQ(c.items.size(), 6u);
  const auto &folder = std::get<FolderNode>(c.items[0]);
  EXPECT_EQ(request_at(folder.children, 0).id, "import-request-1");
  EXPECT_EQ(request_at(folder.children, 1).id, "import-request-2");
  EXPECT_EQ(folder.id, "import-folder-3");
  EXPECT_EQ(request_at(c.items, 1).id, "import-request-4");
  EXPECT_EQ(request_at(c.items, 1).name, "r3");
  // The skipped request had already claimed the name "r3_1", which its report entry uses, so the
  // next one becomes "r3_2". It took no id, though.
  EXPECT_EQ(request_at(c.items, 2).name, "r3_2");
  // An item with both a request and an item list is read as a request; "inner" is not imported.
  EXPECT_EQ(request_at(c.items, 3).name, "both");
  // With neither a request nor an item list, an item becomes an empty folder.
  EXPECT_EQ(std::get<FolderNode>(c.items[4]).name, "empty");
  // A script made of empty lines is no script, and it adds no tally below either.
  EXPECT_TRUE(request_at(c.items, 5).request.runtime.scripts.empty());
  EXPECT_EQ(c.id, "import-collection-9");
  EXPECT_EQ(result.request_count, 6u);

  // Messages are compared by their beginning, subjects in full, and the order counts too: the
  // unresolved variable comes after the skipped items.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"C / r3_1", "Skipped a request whose \"request\" block is neither"},
      {"C", "Skipped an item that is not an object"},
      {"C", "1 dynamic variable not resolved by Selvor: $nope"},
  };
  ASSERT_EQ(result.issues.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.issues[i].subject, expected[i].first);
    EXPECT_TRUE(result.issues[i].message.starts_with(expected[i].second))
        << result.issues[i].message;
  }
  EXPECT_EQ(result.script_tallies,
            (std::vector<ScriptTranslationTally>{{"C", 1, 0}, {"C / A", 1, 0}}));
  EXPECT_EQ(import_result_title(result), "C");
}

// Which row of a key the lists read, as newman 6.2.2 reads them: Postman's "disabled" switches a
// row off, and of a key listed more than once the last enabled row is the value.
TEST(PostmanCollection, RepeatedAndDisabledVariables) {
  struct Case {
    const char *rows;
    std::optional<std::string> value; // of the key a; none when no row of it is enabled
  };
  const Case cases[] = {
      {R"([{"key":"a","value":"1","disabled":true}])", std::nullopt},
      {R"([{"key":"a","value":"1","disabled":false}])", "1"},
      {R"([{"key":"a","value":"1","disabled":true},{"key":"a","value":"2"}])", "2"},
      {R"([{"key":"a","value":"1"},{"key":"a","value":"2"}])", "2"},
      {R"([{"key":"a","value":"1"},{"key":"a","value":"2","disabled":true}])", "1"},
      {R"([{"key":"a","value":"1"},{"key":"b","value":"x"},{"key":"a","value":"3"},)"
       R"({"key":"a","value":"4","disabled":true}])",
       "3"},
      {R"([{"key":"a","value":"1","disabled":true},{"key":"a","value":"2","disabled":true}])",
       std::nullopt},
      // The row of the real collection: base_URL four times, three of them disabled.
      {R"([{"key":"a","value":"http://localhost:3001","disabled":true},{"key":"u","value":"t"},)"
       R"({"key":"a","value":"","disabled":true},{"key":"a","value":""}])",
       ""},
  };
  // Reads the list as its users do, taking the first enabled row of the key. That matches
  // Postman's last enabled row because the import switches the earlier ones off: of 1, 3 and a
  // disabled 4, just 3 is left on.
  const auto first_enabled = [](const std::vector<EnvVar> &vars) -> std::optional<std::string> {
    for (const EnvVar &v : vars)
      if (v.enabled && v.key == "a")
        return v.value;
    return std::nullopt;
  };
  for (const Case &c : cases) {
    const ImportResult collection = collection_of(
        std::string(R"({"info":{"name":"C"},"item":[],)") + R"("variable":)" + c.rows + "}");
    ASSERT_EQ(collection.collections.size(), 1u) << c.rows;
    const std::vector<EnvVar> &vars = collection.collections[0].variables;
    EXPECT_EQ(first_enabled(vars), c.value) << c.rows;
    // Every row is kept, the shadowed ones switched off.
    EXPECT_EQ(vars.size(), postman_json(c.rows).items().size()) << c.rows;
    // The same rows as an environment must give the same value, so both kinds of document follow
    // one rule.
    const ImportAnswer env =
        import_postman_environment(postman_json(std::string(R"({"values":)") + c.rows + "}"));
    ASSERT_TRUE(env && env->environments.size() == 1u) << c.rows;
    EXPECT_EQ(first_enabled(env->environments[0].variables), c.value) << c.rows;
  }
}

// Auth and settings pass down from collection to folder to request. A null auth leaves the
// inherited one in force, while "noauth" replaces it with none, and settings are merged one by
// one.
TEST(PostmanCollection, InheritedAuthAndSettings) {
  const ImportResult result = collection_of(R"({"info":{},
    "auth":{"type":"bearer","bearer":[{"key":"token","value":"T"}]},
    "item":[
      {"name":"keeps","auth":null,"protocolProfileBehavior":{"followRedirects":false,"maxRedirects":3,"disableBodyPruning":true},
       "item":[{"name":"a","request":{"url":"https://x"}},
               {"name":"b","protocolProfileBehavior":{"followRedirects":true},"request":{"url":"https://x"}}]},
      {"name":"none","auth":{"type":"noauth"},"item":[{"name":"c","request":{"url":"https://x"}}]},
      {"name":"own","request":{"url":"https://x","auth":{"type":"basic","basic":{"username":"u"}}}},
      {"name":"loose","protocolProfileBehavior":{"strictSSL":false},"request":"https://x"}
    ]})");
  const LibraryCollection &c = result.collections.at(0);
  const auto &keeps = std::get<FolderNode>(c.items[0]);
  const RequestState &a = request_at(keeps.children, 0).request;
  EXPECT_EQ(a.auth.kind, AuthKind::bearer);
  EXPECT_EQ(a.auth.token, "T");
  EXPECT_FALSE(a.settings.follow_redirects);
  EXPECT_EQ(a.settings.max_redirects, 3u);
  // Request b overrides the redirect switch alone and still takes the GET body setting from its
  // folder.
  EXPECT_TRUE(request_at(keeps.children, 1).request.settings.follow_redirects);
  // A GET's body is sent below a level that asks for it, and nowhere else.
  EXPECT_TRUE(a.settings.send_get_body);
  EXPECT_TRUE(request_at(keeps.children, 1).request.settings.send_get_body);
  EXPECT_FALSE(
      request_at(std::get<FolderNode>(c.items[1]).children, 0).request.settings.send_get_body);
  EXPECT_EQ(request_at(std::get<FolderNode>(c.items[1]).children, 0).request.auth.kind,
            AuthKind::none);
  EXPECT_EQ(request_at(c.items, 2).request.auth.kind, AuthKind::basic);
  EXPECT_FALSE(request_at(c.items, 3).request.settings.verify_ssl);
  // Turning off certificate checks is the one setting here that must be reported, under the
  // default collection name, as info is empty.
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].subject, "Imported Collection / loose");
  EXPECT_TRUE(result.issues[0].message.starts_with("Certificate verification is turned off"));
}

// Whole numbers are accepted as text too, with a plus sign or blanks, and 5.0 counts as 5.
// Negative, fractional or unreadable values fall back to 10, and 4294967296 is capped at the
// largest 32-bit value, 4294967295.
TEST(PostmanCollection, RedirectLimitsReadLeniently) {
  struct Case {
    // JSON text pasted in as is, so a string value brings its own quotes.
    const char *value;
    std::uint32_t limit;
  };
  const std::vector<Case> cases = {
      {"3", 3},       {"\"+5\"", 5}, {"\" 7 \"", 7}, {"5.0", 5},
      {"\"-1\"", 10}, {"2.5", 10},   {"\"x\"", 10},  {"4294967296", 4294967295u},
  };
  for (const Case &c : cases) {
    const ImportResult result = collection_of(
        std::string(
            R"({"info":{"name":"C"},"item":[{"name":"a","protocolProfileBehavior":{"maxRedirects":)") +
        c.value + R"(},"request":"https://x"}]})");
    EXPECT_EQ(request_at(result.collections.at(0).items, 0).request.settings.max_redirects, c.limit)
        << c.value;
  }
}

} // namespace
