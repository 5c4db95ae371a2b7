/*
 * Checks how request records are read from JSON and written back. Reading fills in defaults for
 * optional fields, takes objects or positional arrays, skips unknown keys, and reports errors with
 * fixed wording. Writing keeps a fixed key order and leaves out certain fields while they hold
 * their default, so the exact text matters. That text is also what the request fingerprint is
 * built from, which means a change in key order or omission changes fingerprints as well. The
 * shared helpers parse a text, compact a record, or fetch the error for a bad text.
 */
#include "domain/records/auth_json.h"
#include "domain/records/body_json.h"
#include "domain/records/request_json.h"
#include "domain/records/request_settings_json.h"
#include "domain/records/runtime_json.h"
#include "domain/records/variables_json.h"

#include "support/json_text.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using testing::compact;
using testing::error_text;
using testing::read_text;

// The error is the start of the expected message, not necessarily all of it.
struct ErrorCase {
  const char *text;
  const char *error;
};

// Compares only as many characters as the expectation has, so a case may leave off the position or
// a long list of variants. A case that pins the position simply spells it out.
template <class T> void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const ErrorCase &c : cases) {
    const std::string got = error_text<T>(c.text);
    EXPECT_EQ(got.substr(0, std::string_view(c.error).size()), c.error) << c.text << "\n" << got;
  }
}

TEST(BodyRecordsJson, RowsPartsAndBodies) {
  auto row = read_text<KeyValue>(R"({"key":"a","value":"1"})");
  ASSERT_TRUE(row);
  // Description and enabled may be left out and become empty and true; the writer below still
  // spells out all four keys.
  EXPECT_EQ(*row, (KeyValue{"a", "1", "", true}));
  EXPECT_EQ(compact(KeyValue{"a", "1", "", false}),
            R"({"key":"a","value":"1","description":"","enabled":false})");
  // An array is read by position in field order, and trailing optional fields may be missing.
  EXPECT_EQ(*read_text<KeyValue>(R"(["k","v"])"), (KeyValue{"k", "v", "", true}));

  // No field of a multipart row is required, unlike a key/value row, where key and value are.
  auto part = read_text<MultipartParam>("{}");
  ASSERT_TRUE(part);
  EXPECT_EQ(*part, MultipartParam{});
  EXPECT_EQ(
      compact(MultipartParam{"f", "/x", MultipartKind::file, "", "", true}),
      R"({"key":"f","value":"/x","kind":"file","content_type":"","description":"","enabled":true})");

  // The variables are kept as text and not parsed, so a half-typed "{" survives reading and
  // writing.
  auto graphql = read_text<GraphQlBody>(R"({"query":"{ a }","variables":"{"})");
  ASSERT_TRUE(graphql);
  EXPECT_EQ(graphql->variables, "{");
  EXPECT_EQ(compact(*graphql), R"({"query":"{ a }","variables":"{"})");

  EXPECT_EQ(*read_text<RawFormat>(R"("sparql")"), RawFormat::sparql);
  // An enum may also come as an object with the variant as its only key and null as its content.
  EXPECT_EQ(*read_text<BodyMode>(R"({"binary-file":null})"), BodyMode::binary_file);

  std::string rows;
  write_kv_rows_json(rows, {});
  EXPECT_EQ(rows, "[]");
}

TEST(BodyRecordsJson, Errors) {
  // The first case pins the position: the text is 11 characters long, and the lack is noticed at
  // its closing brace. In arrays, too few elements is a length error, while a fifth element is
  // reported as trailing characters.
  expect_errors<KeyValue>({
      {R"({"key":"a"})", "missing field `value` at line 1 column 11"},
      {R"({"description":""})", "missing field `key`"},
      {"[]", "invalid length 0, expected struct KeyValue with 4 elements"},
      {R"(["a"])", "invalid length 1, expected struct KeyValue with 4 elements"},
      {R"(["a","b","c",true,5])", "trailing characters"},
      {R"({"key":1,"value":""})", "invalid type: integer `1`, expected a string"},
      {R"({"key":"","value":"","enabled":"yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"key":"","value":"","key":""})", "duplicate field `key`"},
      {R"("row")", "invalid type: string \"row\", expected struct KeyValue"},
  });
  expect_errors<MultipartParam>({
      {R"({"kind":"File"})", "unknown variant `File`, expected `text` or `file`"},
  });
  // A number is neither a string nor an object, so it fails before any variant is looked up. In
  // the object form the variant is found first, and then its content must be null.
  expect_errors<BodyMode>({
      {R"("GraphQL")", "unknown variant `GraphQL`, expected one of `raw`, `form-url-encoded`, "
                       "`multipart-form`, `graph-ql`, `binary-file`"},
      {"3", "expected value"},
      {R"({"raw":1})", "invalid type: integer `1`, expected unit variant"},
  });
  expect_errors<RawFormat>({
      {R"("JSON")", "unknown variant `JSON`, expected one of `text`, `json`, `xml`, `sparql`"},
  });
}

TEST(RequestSettingsJson, DefaultsRangesAndExamples) {
  auto settings = read_text<RequestSettings>("{}");
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, RequestSettings{});
  // The send_get_body flag is missing from this text because it is off, though the other settings
  // are written even at their defaults.
  EXPECT_EQ(compact(*settings), R"({"follow_redirects":true,"max_redirects":10,"timeout_secs":0,)"
                                R"("verify_ssl":true,"proxy_url":"","encode_url":true})");
  // A GET that sends its body keeps the flag through the session; off, it writes nothing.
  auto get_body = read_text<RequestSettings>(R"({"send_get_body":true})");
  ASSERT_TRUE(get_body);
  EXPECT_TRUE(get_body->send_get_body);
  EXPECT_NE(compact(*get_body).find(R"("send_get_body":true)"), std::string::npos);
  // 4294967296 is 2^32, one past the largest u32. An integer too big for 64 bits is read as
  // floating point, so it fails as a wrong type and not as out of range.
  expect_errors<RequestSettings>({
      {R"({"max_redirects":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"max_redirects":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"timeout_secs":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"timeout_secs":99999999999999999999})", "invalid type: floating point"},
  });
  EXPECT_EQ(read_text<RequestSettings>(R"({"timeout_secs":18446744073709551615})")->timeout_secs,
            UINT64_MAX);

  auto example = read_text<ResponseExample>(R"({"name":"ok"})");
  ASSERT_TRUE(example);
  // Of the example's ten fields only name and status are written while the rest are empty, so a
  // status of 0 still shows.
  EXPECT_EQ(compact(*example), R"({"name":"ok","status":0})");
  ResponseExample full;
  full.name = "n";
  // Example headers are written as two-element arrays, not as objects with key and value.
  full.request_headers = {{"a", "1"}};
  full.status = 201;
  full.body = "b";
  EXPECT_EQ(compact(full), R"({"name":"n","request_headers":[["a","1"]],"status":201,"body":"b"})");
  EXPECT_EQ(*read_text<ResponseExample>(compact(full)), full);
  // 65536 is one past the largest u16. A header pair must have exactly two strings: a third
  // element counts as trailing characters and a single one as a length error.
  expect_errors<ResponseExample>({
      {R"({"status":200,"body":""})", "missing field `name`"},
      {"[]", "invalid length 0, expected struct ResponseExample with 10 elements"},
      {R"({"name":"x","status":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"name":"x","headers":[["a","b","c"]]})", "trailing characters"},
      {R"({"name":"x","headers":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"name":"x","headers":[["a",1]]})", "invalid type: integer `1`, expected a string"},
  });
}

TEST(AuthJson, DefaultsAndOmissions) {
  auto empty = read_text<AuthState>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, AuthState{});
  // With no oauth2 key at all, the whole default OAuth 2 record applies, including its callback
  // address.
  EXPECT_EQ(empty->oauth2.redirect_uri, "http://127.0.0.1:8788/callback");

  auto present = read_text<AuthState>(R"({"oauth2":{}})");
  ASSERT_TRUE(present);
  // An oauth2 object that is present but lacks redirect_uri gets an empty one, not the default
  // address. Its other missing fields still take their defaults, so absent and empty objects read
  // differently.
  EXPECT_EQ(present->oauth2.redirect_uri, "");
  EXPECT_EQ(present->oauth2.token_query_key, "access_token");
  EXPECT_TRUE(present->oauth2.pkce);
  EXPECT_TRUE(present->oauth2.auto_fetch);
  EXPECT_FALSE(present->oauth2.auto_refresh);

  auto param = read_text<OAuth2Param>(R"({"name":"a","value":"b"})");
  ASSERT_TRUE(param);
  EXPECT_EQ(param->stage, OAuth2ParamStage::token);
  EXPECT_EQ(param->placement, ParamPlacement::body);
  EXPECT_TRUE(param->enabled);

  const std::string text = compact(AuthState{});
  // These keys are left out while unset. The "edgegrid_" entry has no closing quote, so it rules
  // out any key that begins that way.
  for (const char *key :
       {"\"aws_profile_name\"", "\"oauth1_private_key_is_file\"", "\"unsupported_scheme\"",
        "\"ntlm_domain\"", "\"edgegrid_", "\"id_token\"", "\"params\"", "\"refresh_token_url\""})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  // These keys are written even when empty, null or at their default.
  for (const char *key :
       {"\"aws_access_key\":\"\"", "\"oauth1_realm\":\"\"", "\"oauth1_placement\":\"header\"",
        "\"expires_at\":null", "\"token_query_key\":\"access_token\""})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  // The kind has to be the first key in the text.
  EXPECT_EQ(text.substr(0, 9), R"({"kind":")");
  EXPECT_EQ(*read_text<AuthState>(text), AuthState{});
}

TEST(AuthJson, FullValueRoundTripsAndErrors) {
  // Sets fields that the default record leaves out, so the round trip shows they are written when
  // set and read back.
  AuthState auth;
  auth.kind = AuthKind::akamai_edgegrid;
  auth.oauth1_signature_method = OAuth1SignatureMethod::plaintext;
  auth.oauth1_private_key_is_file = true;
  auth.oauth1_include_body_hash = true;
  auth.edgegrid_nonce = "n";
  auth.unsupported_scheme = "hawk";
  auth.oauth2.params.push_back(
      {OAuth2ParamStage::refresh, "a", "b", ParamPlacement::header, false});
  // The expiry is a signed number, so a negative one must survive the round trip.
  auth.oauth2.token.expires_at = -5;
  auth.oauth2.token.id_token = "id";
  auth.oauth2.token_header_prefix = "Token";
  const std::string text = compact(auth);
  EXPECT_NE(text.find(R"("oauth1_signature_method":"plaintext")"), std::string::npos);
  // Pins where params appears once it has rows: straight after auto_refresh.
  EXPECT_NE(text.find(R"("auto_refresh":false,"params":[{"stage":"refresh")"), std::string::npos);
  EXPECT_EQ(*read_text<AuthState>(text), auth);

  // 9223372036854775808 is 2^63, one past the largest i64. Variant names are matched by case here
  // too, so "Bearer" and "Password" are refused.
  expect_errors<AuthState>({
      {R"({"kind":"oauth"})", "unknown variant `oauth`, expected one of `none`, `basic`"},
      {R"({"kind":"Bearer"})", "unknown variant `Bearer`"},
      {R"({"oauth2":{"grant_type":"Password"}})", "unknown variant `Password`"},
      {R"({"oauth2":{"token":{"expires_at":9223372036854775808}}})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"oauth2":{"token":{"expires_at":"soon"}}})",
       "invalid type: string \"soon\", expected i64"},
      {R"({"username":"a","username":"a"})", "duplicate field `username`"},
      {"true", "invalid type: boolean `true`, expected struct AuthState"},
  });
  // The unknown key "x" is skipped together with its nested array and object.
  EXPECT_TRUE(read_text<AuthState>(R"({"oauth2":{"grant_type":"password","x":[1,{"y":2}]}})"));
}

TEST(RuntimeJson, ScriptsAssertionsAndSkips) {
  auto script = read_text<RuntimeScript>(R"({"kind":"tests","code":" x "})");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->syntax, ScriptSyntax::scrivel);
  // The default syntax is left out of the text, and the code keeps its outer spaces. Only another
  // syntax, as set below, is written.
  EXPECT_EQ(compact(*script), R"({"kind":"tests","code":" x "})");
  script->syntax = ScriptSyntax::postman;
  EXPECT_EQ(compact(*script), R"({"kind":"tests","code":" x ","syntax":"postman"})");

  // The member called comparison is stored under the key "operator". A missing value is written as
  // null.
  auto assertion = read_text<RuntimeAssertion>(R"({"expression":"res.status","operator":"eq"})");
  ASSERT_TRUE(assertion);
  EXPECT_EQ(
      compact(*assertion),
      R"({"expression":"res.status","operator":"eq","value":null,"description":"","disabled":false})");
  auto empty_value = read_text<RuntimeAssertion>(R"({"expression":"","operator":"","value":""})");
  ASSERT_TRUE(empty_value);
  // An empty string is a value of its own and must not turn into the absent one.
  EXPECT_EQ(empty_value->value, std::optional<std::string>(""));

  RequestRuntime runtime;
  EXPECT_EQ(compact(runtime), R"({"scripts":[],"assertions":[]})");
  // The list is kept as it stands, with its empty text and its duplicate, and in order. While
  // empty it is not written, as the line above shows.
  runtime.skip_inherited = {"", "a", "a"};
  EXPECT_EQ(*read_text<RequestRuntime>(compact(runtime)), runtime);

  expect_errors<RuntimeScript>({
      {R"({"kind":"tests"})", "missing field `code`"},
      {R"({"code":""})", "missing field `kind`"},
      {R"({"kind":"pre-request","code":""})", "unknown variant `pre-request`"},
  });
  expect_errors<RuntimeAssertion>({
      {R"({"operator":"eq"})", "missing field `expression`"},
      {R"({"expression":"x"})", "missing field `operator`"},
  });
}

TEST(VariablesJson, RowsAndCaptureRules) {
  auto row = read_text<EnvVar>(R"({"key":"a","value":"1","enabled":true})");
  ASSERT_TRUE(row);
  // A false local flag and an unset kind are left out, while secret is written even when false.
  EXPECT_EQ(compact(*row), R"({"key":"a","value":"1","enabled":true,"secret":false})");
  EnvVar typed{"k", "{}", true, true, true, EnvVarKind::json};
  EXPECT_EQ(compact(typed),
            R"({"key":"k","value":"{}","enabled":true,"secret":true,"local":true,"kind":"json"})");
  EXPECT_EQ(*read_text<EnvVar>(compact(typed)), typed);
  EXPECT_EQ(read_text<EnvVar>(R"({"key":"a","value":"1","enabled":true,"kind":"text"})")->kind,
            EnvVarKind::text);
  // A null kind reads the same as a missing one, whereas an unknown word is an error, as the cases
  // below show.
  EXPECT_EQ(read_text<EnvVar>(R"({"key":"a","value":"1","enabled":true,"kind":null})")->kind,
            std::nullopt);

  auto rule = read_text<PostResponseVar>(R"({"name":"t","expression":"body.token"})");
  ASSERT_TRUE(rule);
  // A capture rule that names no target writes to the environment.
  EXPECT_EQ(rule->target, VarTarget::environment);
  EXPECT_TRUE(rule->enabled);
  EXPECT_EQ(compact(RequestVars{}), R"({"pre_request":[],"post_response":[]})");

  // The enabled flag is required for a variable row, unlike a key/value row, where it defaults to
  // true.
  expect_errors<EnvVar>({
      {R"({"key":"a","value":"1"})", "missing field `enabled`"},
      {R"({"key":"a","value":"1","enabled":true,"kind":"string"})",
       "unknown variant `string`, expected one of `number`, `boolean`, `json`, `text`"},
      {R"({"key":"a","value":"1","enabled":true,"kind":"bigint"})", "unknown variant `bigint`"},
  });
  expect_errors<PostResponseVar>({{R"({"expression":"x"})", "missing field `name`"},
                                  {R"({"name":"x"})", "missing field `expression`"}});
}

TEST(RequestJson, ReadsItsFormsAndWritesAllKeys) {
  auto empty = read_text<RequestState>("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(request_state_eq(*empty, default_request_state()));

  // The method is taken as written, neither upper-cased nor replaced when empty. Only a missing
  // method becomes GET.
  auto odd = read_text<RequestState>(
      R"({"method":"patch","extra":[1,{"a":[]}],"body_mode":"graph-ql","url":"u"})");
  ASSERT_TRUE(odd) << odd.error().text();
  EXPECT_EQ(odd->method, "patch");
  EXPECT_EQ(odd->body_mode, BodyMode::graph_ql);
  EXPECT_EQ(read_text<RequestState>(R"({"method":""})")->method, "");

  // One element sets the first field, the method, and all the later fields keep their defaults.
  auto positional = read_text<RequestState>(R"(["POST"])");
  ASSERT_TRUE(positional);
  RequestState post;
  post.method = "POST";
  EXPECT_EQ(*positional, post);

  const std::string text = request_fingerprint_text(default_request_state());
  EXPECT_EQ(text.find("examples"), std::string::npos);
  // The fingerprint depends on this text, so the key order is pinned from the start, and empty
  // lists have to appear.
  EXPECT_TRUE(text.starts_with(
      R"({"method":"GET","url":"","params":[],"path_params":[],"headers":[],"body":"",)"
      R"("raw_format":"text","body_mode":"raw","form_params":[],)"))
      << text;
  EXPECT_NE(text.find(R"("graphql":{"query":"","variables":""},"binary_file":"","auth":{)"),
            std::string::npos);
  // Without examples the vars object closes the text; the case below shows examples coming last
  // when there are some.
  EXPECT_NE(text.find(R"(,"vars":{"pre_request":[],"post_response":[]}})"), std::string::npos);

  RequestState with_example = default_request_state();
  with_example.examples.push_back(ResponseExample{});
  with_example.examples[0].name = "e";
  const std::string longer = request_fingerprint_text(with_example);
  EXPECT_TRUE(longer.ends_with(R"(,"examples":[{"name":"e","status":0}]})")) << longer;
  const std::string fingerprint = request_state_fingerprint(default_request_state());
  EXPECT_TRUE(fingerprint.starts_with("sha256:"));
  // The prefix "sha256:" takes 7 characters and the digest 64 hex digits, 71 in all.
  EXPECT_EQ(fingerprint.size(), 71u);
  EXPECT_NE(request_state_fingerprint(with_example), fingerprint);
  RequestState without_example = with_example;
  without_example.examples.clear();
  // An emptied example list is written like one never filled, so removing the last example brings
  // the old fingerprint back.
  EXPECT_EQ(request_state_fingerprint(without_example), fingerprint);
  EXPECT_EQ(*read_text<RequestState>(longer), with_example);

  RequestState header;
  header.headers.push_back({"X", "a\nb é", "", true});
  EXPECT_NE(request_fingerprint_text(header).find(R"("value":"a\nb é")"), std::string::npos);

  // Errors inside nested rows surface with the inner field's message, so a header without a value
  // fails the whole request.
  expect_errors<RequestState>({
      {R"({"url":"a","url":"a"})", "duplicate field `url`"},
      {R"({"url":1})", "invalid type: integer `1`, expected a string"},
      {R"({"params":{}})", "invalid type: map, expected a sequence"},
      {R"({"body_mode":"GraphQL"})", "unknown variant `GraphQL`"},
      {R"({"headers":[{"key":"a"}]})", "missing field `value`"},
      {R"({"examples":[{}]})", "missing field `name`"},
  });
}

TEST(RequestJson, PortableWrapper) {
  auto inner = read_text<PortableRequest>(R"({"request":{},"other":1})");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->request, default_request_state());
  // The message says "1 element" in the singular, and the " at" after it makes the prefix
  // comparison fail if a plural "s" slips in.
  expect_errors<PortableRequest>({
      {"{}", "missing field `request`"},
      {"[]", "invalid length 0, expected struct PortableRequest with 1 element at"},
      {R"({"request":{},"request":{}})", "duplicate field `request`"},
  });
}

} // namespace
} // namespace selvor
