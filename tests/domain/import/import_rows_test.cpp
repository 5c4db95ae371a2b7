#include "domain/import/import_file.h"
#include "domain/import/import_rows.h"
#include "domain/json/reader.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

// Text that does not parse is recorded as a failure and an empty value is returned, so the caller
// can go on. ASSERT_TRUE cannot be used in its place, because it returns nothing and this function
// has a result.
JsonValue rows_json(std::string_view text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : JsonValue();
}

// Builds expected variables. The kind is left at its default, so a comparison with this value also
// demands that the row function set no other kind.
EnvVar var(std::string key, std::string value, bool enabled = true, bool secret = false) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.enabled = enabled;
  v.secret = secret;
  return v;
}

// Stands for the importers' template rewriting: "{{ _.x }}" becomes "{{x}}", and secure()
// values decrypt only when they hold "ok".
std::string convert(std::string_view text) {
  std::string s(text);
  // Only the whole text matches. "{{ _.host }}/a" comes back unchanged, which is why the Yaak file
  // field further down is expected with its blanks still inside the braces.
  if (s == "{{ _.host }}")
    return "{{host}}";
  // A secure() text without "ok" plays the value that cannot be decrypted and is returned as it
  // came.
  if (s.starts_with("secure(") && s.find("ok") != std::string::npos)
    return "decrypted";
  return s;
}

TEST(ImportRows, InsomniaMultipartParams) {
  struct Case {
    const char *row;
    std::optional<MultipartParam> expected;
  };
  // The disabled flag is turned round into the last field, which says whether the row is on. The
  // type is matched by exact case: "file" makes a file field, while "File" makes a text field that
  // keeps the value and ignores fileName.
  const std::vector<Case> cases = {
      {R"({"value":"x"})", std::nullopt},
      {R"({"name":"{{ _.host }}","value":"v","disabled":true,"contentType":"a/b",
           "description":"d"})",
       MultipartParam{"{{host}}", "v", MultipartKind::text, "a/b", "d", false}},
      {R"({"name":"f","type":"file"})", MultipartParam{"f", "", MultipartKind::file, "", "", true}},
      {R"({"name":"f","type":"File","fileName":"/x","value":"t"})",
       MultipartParam{"f", "t", MultipartKind::text, "", "", true}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(insomnia_multipart_param(rows_json(c.row), convert), c.expected) << c.row;
}

TEST(ImportRows, BrunoVariablesAndResponseVariables) {
  // The leading @ is dropped and the blanks around the rest are trimmed, so "@ token " becomes
  // token. An @ with nothing after it leaves no name and therefore no row.
  EXPECT_EQ(bruno_var_row(rows_json(R"({"name":"@ token ","value":5,"enabled":false})")),
            var("token", "5", false));
  EXPECT_FALSE(bruno_var_row(rows_json(R"({"name":"@"})")));
  EXPECT_EQ(bruno_var_row(rows_json(R"({"name":"a"})"))->enabled, true);
  const auto res =
      bruno_post_response_var(rows_json(R"({"name":"@id","value":"  res.body.id  "})"));
  ASSERT_TRUE(res);
  // The expression is trimmed like the name, and the target is the environment although the row
  // does not say so.
  EXPECT_EQ(*res, (PostResponseVar{"id", "res.body.id", VarTarget::environment, true}));
}

TEST(ImportRows, BrunoAssertionsFindTheirOperator) {
  struct Case {
    const char *value;
    std::string comparison;
    std::optional<std::string> operand;
  };
  // The first word is the operator only if it matches by exact case, with long forms such as
  // equals mapped to eq. The operand then loses its outer blanks but keeps the inner ones, as in
  // "1   10". If no operator is found, the whole text is compared with eq, untrimmed: " gt 5"
  // starts with a blank and so stays " gt 5". An operator without operand, such as isJson, gives
  // nullopt, whereas a bare eq gives an empty operand.
  const std::vector<Case> cases = {
      {"isJson", "isJson", std::nullopt},
      {"gt 5", "gt", "5"},
      {"equals ok", "eq", "ok"},
      {"notEquals  x ", "neq", "x"},
      {"between 1   10", "between", "1   10"},
      {"eq", "eq", ""},
      {"200", "eq", "200"},
      {" gt 5", "eq", " gt 5"},
      {"Eq 1", "eq", "Eq 1"},
  };
  for (const auto &c : cases) {
    // The value is put into the JSON without escaping, so a case must not contain quotes or
    // backslashes.
    const std::string row =
        std::string(R"({"name":"res.status","value":")") + c.value + R"(","description":"d"})";
    const auto a = bruno_assertion_row(rows_json(row));
    ASSERT_TRUE(a) << c.value;
    EXPECT_EQ(a->comparison, c.comparison) << c.value;
    EXPECT_EQ(a->value, c.operand) << c.value;
    EXPECT_FALSE(a->disabled);
    EXPECT_EQ(a->description, "d");
  }
  EXPECT_TRUE(
      bruno_assertion_row(rows_json(R"({"name":"x","value":"eq 1","enabled":false})"))->disabled);
  EXPECT_FALSE(bruno_assertion_row(rows_json(R"({"name":"  ","value":"eq 1"})")));
}

TEST(ImportRows, PostmanVariables) {
  // The key keeps its outer blanks, unlike a Bruno name, but a key of blanks alone gives no row.
  // The word Secret is recognised in any case.
  EXPECT_EQ(postman_var_row(rows_json(R"({"key":" k ","value":true,"type":"Secret"})")),
            var(" k ", "true", true, true));
  EXPECT_FALSE(postman_var_row(rows_json(R"({"key":"   ","value":"v"})")));
  EXPECT_FALSE(postman_var_row(rows_json(R"({"key":"k","enabled":0})"))->enabled);
  EXPECT_TRUE(postman_var_row(rows_json(R"({"key":"k","enabled":"true"})"))->enabled);
  // The import reads its variables through this row: a value that is an object or an array
  // keeps its JSON text, as the rest of the import reads values, and is not emptied.
  EXPECT_EQ(postman_var_row(rows_json(R"({"key":"o","value":{"a":[1,true]}})"))->value,
            R"({"a":[1,true]})");
  EXPECT_EQ(bruno_var_row(rows_json(R"({"name":"@list","value":[1,2]})"))->value, "[1,2]");
  // A number or a boolean stays one where its type casts nothing (none, "any", one Postman
  // does not know, or its own), as newman keeps it; the string type (in any case) declares
  // it text.
  const struct {
    const char *row;
    std::string value;
    // Empty where neither type nor value declares a kind: text without a type, and a secret, even
    // when its value is the number 3.
    std::optional<EnvVarKind> kind;
  } typed[] = {
      {R"({"key":"n","value":4156})", "4156", EnvVarKind::number},
      {R"({"key":"n","value":1.5,"type":"any"})", "1.5", EnvVarKind::number},
      {R"({"key":"n","value":-2,"type":"number"})", "-2", EnvVarKind::number},
      {R"({"key":"b","value":false,"type":"boolean"})", "false", EnvVarKind::boolean},
      {R"({"key":"b","value":true,"type":"default"})", "true", EnvVarKind::boolean},
      {R"({"key":"n","value":3,"type":"secret"})", "3", std::nullopt},
      {R"({"key":"n","value":4156,"type":"string"})", "4156", EnvVarKind::text},
      {R"({"key":"s","value":"x","type":"String"})", "x", EnvVarKind::text},
      {R"({"key":"s","value":"4156"})", "4156", std::nullopt},
  };
  for (const auto &c : typed) {
    const auto row = postman_var_row(rows_json(c.row));
    ASSERT_TRUE(row) << c.row;
    EXPECT_EQ(row->value, c.value) << c.row;
    EXPECT_EQ(row->kind, c.kind) << c.row;
  }
  const auto imported = import_postman_collection(
      rows_json(
          R"({"info":{"name":"C","schema":"https://schema.getpostman.com/json/collection/)"
          R"(v2.1.0/collection.json"},"item":[],)"
          R"("variable":[{"key":" k ","value":{"a":1},"type":"SECRET"},{"key":" ","value":"x"}]})"),
      {});
  // The streamed message is evaluated only when the assertion fails, so error() is not read on a
  // successful import.
  ASSERT_TRUE(imported) << imported.error().message;
  ASSERT_EQ(imported->collections.size(), 1u);
  // The variable with the blank key is gone, and the other keeps its object as JSON text and its
  // secret mark.
  EXPECT_EQ(imported->collections[0].variables,
            (std::vector<EnvVar>{var(" k ", R"({"a":1})", true, true)}));
}

TEST(ImportRows, YaakVariablesAndFormFields) {
  // A value that was decrypted marks the variable as secret. The next check shows the reverse: a
  // text that stays encrypted is kept as it is and not marked.
  EXPECT_EQ(yaak_env_var(rows_json(R"j({"name":"pw","value":"secure(ok)"})j"), convert),
            var("pw", "decrypted", true, true));
  EXPECT_EQ(
      yaak_env_var(rows_json(R"j({"name":"pw","value":"secure(bad)","enabled":false})j"), convert),
      var("pw", "secure(bad)", false));
  EXPECT_FALSE(yaak_env_var(rows_json(R"({"name":" ","value":"v"})"), convert));

  // The row has both a file and a value; the file decides the kind and the value is dropped.
  EXPECT_EQ(
      yaak_multipart_param(
          rows_json(R"({"name":"f","file":"{{ _.host }}/a","value":"v","contentType":"x/y"})"),
          convert),
      (MultipartParam{"f", "{{ _.host }}/a", MultipartKind::file, "x/y", "", true}));
  EXPECT_EQ(yaak_multipart_param(rows_json(R"({"name":"t","value":"{{ _.host }}"})"), convert),
            (MultipartParam{"t", "{{host}}", MultipartKind::text, "", "", true}));
  EXPECT_FALSE(yaak_multipart_param(rows_json(R"({"name":"","value":"v"})"), convert));
}

} // namespace
