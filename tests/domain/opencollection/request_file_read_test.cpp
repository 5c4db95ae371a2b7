/*
 * Feeds short YAML texts to the request reader and checks either the exact error message or the
 * decoded result. A text first becomes a file record through request_file_from_text, which fails
 * with a message or succeeds and notes auth problems on the record. request_state_from_file then
 * turns the record and a parent auth into a request, or into nothing when the file holds no HTTP
 * request. Where a loop puts fixed text before that of the case, the expected line and column
 * numbers count it too.
 */
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/yaml/yaml_parse.h"

#include <gtest/gtest.h>

namespace selvor::opencollection {
namespace {

struct BadCase {
  const char *what;
  std::string text;
  std::string error;
};

TEST(RequestFileFromText, BadInputGetsTheMessageWithPathAndPosition) {
  // 130 lists, properly closed, sit inside three mapping levels, so the text is well formed and
  // depth alone makes the parse fail.
  std::string deep =
      "http:\n  body:\n    data: " + std::string(130, '[') + std::string(130, ']') + "\n";
  // Each line holds the one before it twice: a0 has 2 scalars, a1 stands for 4, and a39 for 2 to
  // the power of 40. Forty short lines would grow past a million million values if the aliases
  // were expanded without a limit.
  std::string aliases = "a0: &a0 [x, x]\n";
  for (int i = 1; i < 40; ++i) {
    aliases += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" +
               std::to_string(i - 1) + ", *a" + std::to_string(i - 1) + "]\n";
  }
  const BadCase cases[] = {
      {"yaml error", "http:\n  url: [1, 2\n",
       "did not find expected ',' or ']' at line 3 column 1, while parsing a flow sequence at line "
       "2 "
       "column 8"},
      {"duplicate key", "http:\n  url: a\n  url: b\n",
       "http: duplicate field `url` at line 3 column 3"},
      {"alternative key twice", "settings:\n  verifySsl: true\n  verify_ssl: false\n",
       "settings: duplicate field `verifySsl` at line 3 column 3"},
      {"wrong type", "http:\n  headers:\n    - name: a\n      disabled: yes\n",
       "http.headers[0].disabled: invalid type: string \"yes\", expected a boolean at line 4 "
       "column 17"},
      {"list expected", "http:\n  params: ~\n",
       "http.params: invalid type: null, expected a sequence at line 2 column 11"},
      {"out of range", "settings:\n  maxRedirects: -1\n",
       "settings.maxRedirects: invalid value: integer `-1`, expected u32 at line 2 column 17"},
      {"not a mapping", "- a\n- b\n",
       "invalid type: sequence, expected struct OcRequestFile at line 1 column 1"},
      {"info null", "info: ~\n",
       "info: invalid type: null, expected struct OcInfo at line 1 column 7"},
      {"too deep", deep, "recursion limit exceeded"},
      {"too many aliases", aliases, "repetition limit exceeded"},
      {"second document", "http:\n  url: a\n---\nhttp: {}\n",
       "deserializing from YAML containing more than one document is not supported"},
      {"no document", "# nothing\n", "EOF while parsing a value"},
      {"scripts text", "runtime:\n  scripts: hello\n",
       "runtime: runtime.scripts: expected a sequence or map, got String(\"hello\") at line 2 "
       "column 3"},
      {"script item", "runtime:\n  scripts:\n    - code: 5\n",
       "runtime: invalid type: integer `5`, expected a string at line 2 column 3"},
  };
  for (const auto &c : cases) {
    auto file = request_file_from_text(c.text);
    ASSERT_FALSE(file) << c.what;
    EXPECT_EQ(file.error().text(), c.error) << c.what;
  }
}

TEST(RequestFileFromText, StreamAndNodeReadingTakeScalarsDifferently) {
  // Three kinds of scalar meet a string field here: method has no value and is null, 200 is an
  // integer, and ~ is a written null. Read from the text they give an empty string, the characters
  // 200 and the character ~.
  const std::string text = "http:\n  method:\n  headers:\n    - name: a\n      value: 200\n"
                           "      description: ~\n";
  auto stream = request_file_from_text(text);
  ASSERT_TRUE(stream) << stream.error().text();
  EXPECT_EQ(stream->http->method, "");
  EXPECT_EQ(stream->http->headers[0].value, "200");
  EXPECT_EQ(stream->http->headers[0].description, "~");

  auto node = yaml::parse_yaml_document(text);
  ASSERT_TRUE(node);
  // A parsed node has its scalars already typed, so a null cannot become a string and the whole
  // read fails. The message has neither path nor position, unlike those from reading the text.
  auto from_node = request_file_from_yaml(*node);
  ASSERT_FALSE(from_node);
  EXPECT_EQ(from_node.error().text(), "invalid type: null, expected a string");
}

TEST(RequestFileFromText, AuthForms) {
  struct Case {
    const char *auth;
    AuthKind kind;
    std::string unsupported;
  };
  // As a bare string, inherit matches in any letter case but is not trimmed, so ' inherit' gives
  // no auth. As a type it is trimmed too, so ' Inherit ' takes the parent's. A scheme or variant
  // that is not supported gives kind none and keeps its name, with the grant type or signature
  // method in brackets where that is the part at issue.
  const Case cases[] = {
      {"inherit", AuthKind::basic, ""},
      {"INHERIT", AuthKind::basic, ""},
      {"' inherit'", AuthKind::none, ""},
      {"none", AuthKind::none, ""},
      {"{type: bearer, token: t}", AuthKind::bearer, ""},
      {"{type: ' Inherit '}", AuthKind::basic, ""},
      {"{type: oauth2, grant_type: resource_owner_password_credentials}", AuthKind::none,
       "oauth2 (resource_owner_password_credentials)"},
      {"{type: oauth1, signatureMethod: MD5}", AuthKind::none, "oauth1 (MD5)"},
      {"{type: kerberos}", AuthKind::none, "kerberos"},
  };
  // No case spells basic itself, so a result of basic can come from this parent alone.
  AuthState parent;
  parent.kind = AuthKind::basic;
  for (const auto &c : cases) {
    auto file = request_file_from_text(std::string("http:\n  auth: ") + c.auth + "\n");
    ASSERT_TRUE(file) << c.auth << ": " << file.error().text();
    auto request = request_state_from_file(*file, parent);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->auth.kind, c.kind) << c.auth;
    EXPECT_EQ(request->auth.unsupported_scheme, c.unsupported) << c.auth;
  }
}

// An auth block or field that does not read costs only itself: the file reads, the field is
// left empty (the block gives no auth when it has no reading at all), and the problem is told.
TEST(RequestFileFromText, AnAuthProblemLeavesOutOnlyItself) {
  struct Case {
    const char *auth;
    AuthKind kind;
    const char *kept; // the user name the request keeps
    std::vector<std::string> problems;
  };
  const std::string untagged = "data did not match any variant of untagged enum OcAuth";
  // What is lost depends on the problem. An unreadable field goes alone: the password 1234 is told
  // at its own column 46 and the user name u stays. A missing type or a repeated key leaves no
  // reading of the block at all, and is told at column 9, where the block starts after eight
  // characters.
  const Case cases[] = {
      {"5", AuthKind::none, "", {"http.auth: " + untagged + " at line 3 column 9"}},
      {"true", AuthKind::none, "", {"http.auth: " + untagged + " at line 3 column 9"}},
      {"[a]", AuthKind::none, "", {"http.auth: " + untagged + " at line 3 column 9"}},
      {"{type: basic, username: u, password: 1234}",
       AuthKind::basic,
       "u",
       {"http.auth.password: invalid type: integer `1234`, expected a string at line 3 column "
        "46"}},
      {"{username: u}", AuthKind::none, "", {"http.auth: missing field `type` at line 3 column 9"}},
      {"{type: basic, username: u, username: v}",
       AuthKind::none,
       "",
       {"http.auth: duplicate field `username` at line 3 column 9"}},
      {"{type: oauth2, credentials: 5, scope: s}",
       AuthKind::oauth2,
       "",
       {"http.auth.credentials: invalid type: integer `5`, expected struct OcOAuth2Credentials "
        "at line 3 column 37"}},
  };
  for (const auto &c : cases) {
    auto file = request_file_from_text(std::string("http:\n  url: /x\n  auth: ") + c.auth + "\n");
    ASSERT_TRUE(file) << c.auth << ": " << file.error().text();
    // The auth record is there even when the block gave no reading, since it carries the problems.
    ASSERT_TRUE(file->http->auth) << c.auth;
    EXPECT_EQ(file->http->auth->problems, c.problems) << c.auth;
    auto request = request_state_from_file(*file, AuthState{});
    ASSERT_TRUE(request) << c.auth;
    EXPECT_EQ(request->url, "/x") << c.auth;
    EXPECT_EQ(request->auth.kind, c.kind) << c.auth;
    EXPECT_EQ(request->auth.username, c.kept) << c.auth;
  }
}

// The OAuth 2 sub-records read as mappings, as sequences in field order, and as mappings whose
// keys are field positions.
TEST(RequestFileFromText, OAuth2SubRecordForms) {
  struct Case {
    const char *records;
    // For what a case does not give, the defaults are expected: access_token as the query key, and
    // auto_fetch on.
    std::string client_id, client_secret, username, query_key;
    bool auto_fetch;
    std::vector<std::string> problems;
  };
  // Credentials have three positions: client id, client secret, placement. A short list or a ~
  // leaves fields unset and the unknown key 7 is ignored, but a fourth list item is an error. In
  // [[~, k]] the outer item is the placement record and k its second position. A problem inside a
  // record costs the whole record and is told at column 59, where the record starts, even for the
  // 5 one column further on. Key 0 and clientId are the same field, hence the duplicate.
  const Case cases[] = {
      {"credentials: {clientId: a, clientSecret: b}", "a", "b", "", "access_token", true, {}},
      {"credentials: [a, b]", "a", "b", "", "access_token", true, {}},
      {"credentials: [a]", "a", "", "", "access_token", true, {}},
      {"credentials: [a, ~, basic]", "a", "", "", "access_token", true, {}},
      {"credentials: {0: a, 1: b, 7: c}", "a", "b", "", "access_token", true, {}},
      {"resourceOwner: [u, p]", "", "", "u", "access_token", true, {}},
      {"tokenConfig: [[~, k]]", "", "", "", "k", true, {}},
      {"tokenConfig: {0: {1: k}}", "", "", "", "k", true, {}},
      {"settings: [false]", "", "", "", "access_token", false, {}},
      {"settings: {0: false, 1: true}", "", "", "", "access_token", false, {}},
      {"credentials: [a, b, c, d]",
       "",
       "",
       "",
       "access_token",
       true,
       {"http.auth.credentials: invalid length 4, expected struct OcOAuth2Credentials with 3 "
        "elements at line 2 column 59"}},
      {"credentials: [5]",
       "",
       "",
       "",
       "access_token",
       true,
       {"http.auth.credentials: invalid type: integer `5`, expected a string at line 2 column "
        "59"}},
      {"credentials: {clientId: a, 0: b}",
       "",
       "",
       "",
       "access_token",
       true,
       {"http.auth.credentials: duplicate field `clientId` at line 2 column 59"}},
  };
  for (const auto &c : cases) {
    const std::string text =
        std::string("http:\n  auth: {type: oauth2, grant_type: password, ") + c.records + "}\n";
    auto file = request_file_from_text(text);
    ASSERT_TRUE(file) << c.records << ": " << file.error().text();
    EXPECT_EQ(file->http->auth->problems, c.problems) << c.records;
    auto request = request_state_from_file(*file, AuthState{});
    ASSERT_TRUE(request) << c.records;
    const OAuth2State &o = request->auth.oauth2;
    EXPECT_EQ(request->auth.kind, AuthKind::oauth2) << c.records;
    EXPECT_EQ(o.client_id, c.client_id) << c.records;
    EXPECT_EQ(o.client_secret, c.client_secret) << c.records;
    // The resource owner's name is kept on the auth state itself, not in its OAuth 2 part.
    EXPECT_EQ(request->auth.username, c.username) << c.records;
    EXPECT_EQ(o.token_query_key, c.query_key) << c.records;
    EXPECT_EQ(o.auto_fetch, c.auto_fetch) << c.records;
  }
}

TEST(RequestStateFromFile, Conversion) {
  // The lines of the raw string must start at the left margin, since their leading spaces are the
  // YAML indentation. The type is matched in any letter case, for the request as for a param.
  auto file = request_file_from_text(R"(info:
  type: HTTP
http:
  method: post
  url: "{{base}}/users/{id}/{{id}}"
  params:
    - name: id
      value: "7"
      type: PATH
    - name: q
      value: x
  body:
    data: '{"a": 1}'
settings:
  timeout: 1500
)");
  ASSERT_TRUE(file) << file.error().text();
  auto request = request_state_from_file(*file, AuthState{});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  // A `{{id}}` template is not a path placeholder.
  EXPECT_EQ(request->url, "{{base}}/users/:id/{{id}}");
  ASSERT_EQ(request->path_params.size(), 1u);
  EXPECT_EQ(request->path_params[0].value, "7");
  ASSERT_EQ(request->params.size(), 1u);
  // A body without `type` is JSON, with its Content-Type row.
  EXPECT_EQ(request->body_mode, BodyMode::raw);
  EXPECT_EQ(request->raw_format, RawFormat::json);
  EXPECT_EQ(request->body, "{\"a\": 1}");
  EXPECT_EQ(request->headers,
            (std::vector<KeyValue>{{"Content-Type", "application/json", "", true}}));
  // The state holds whole seconds: 1500 ms comes out as 2, not cut down to 1.
  EXPECT_EQ(request->settings.timeout_secs, 2u);

  // Untyped `data` as a mapping is its YAML text; an enabled Content-Type of the file's own
  // stays alone, a disabled one does not count.
  struct Untyped {
    const char *headers;
    std::vector<KeyValue> expected;
  };
  // The last member of a row is its enabled flag, the opposite of the file's disabled. Header
  // names match in any letter case, so content-type keeps the implied row away.
  const Untyped untyped[] = {
      {"", {{"Content-Type", "application/json", "", true}}},
      {"  headers:\n    - name: content-type\n      value: text/x\n",
       {{"content-type", "text/x", "", true}}},
      {"  headers:\n    - name: Content-Type\n      value: text/x\n      disabled: true\n",
       {{"Content-Type", "text/x", "", false}}},
      // An unticked implied row, saved: read again, it stays the only one.
      {"  headers:\n    - name: Content-Type\n      value: application/json\n      disabled: "
       "true\n",
       {{"Content-Type", "application/json", "", false}}},
  };
  for (const auto &c : untyped) {
    auto typeless = request_file_from_text(std::string("http:\n") + c.headers +
                                           "  body:\n    data:\n      a: 1\n");
    ASSERT_TRUE(typeless) << typeless.error().text();
    auto read = request_state_from_file(*typeless, AuthState{});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->raw_format, RawFormat::json) << c.headers;
    EXPECT_EQ(read->body, "a: 1") << c.headers;
    EXPECT_EQ(read->headers, c.expected) << c.headers;
  }

  // These files read without error and still give no request: the first has another type, the
  // second a type with a leading space, which is not trimmed, and the third no http block.
  for (const char *skipped : {"info: {type: graphql}\nhttp: {}\n",
                              "info: {type: ' http'}\nhttp: {}\n", "info: {name: x}\n"}) {
    auto other = request_file_from_text(skipped);
    ASSERT_TRUE(other);
    EXPECT_FALSE(request_state_from_file(*other, AuthState{})) << skipped;
  }
}

} // namespace
} // namespace selvor::opencollection
