/*
 * Checks how an example value is built from an OpenAPI schema, comparing its compact JSON text
 * with the expected text. Both the schema and the document its references point into are parsed
 * from literals, and example_of starts the generator at depth 0. Single schemas come first, then
 * `$ref` chains with cycles and escaped names, then the printed form, and last the budget that
 * cuts off a schema which fans out too widely.
 */
#include "domain/import/openapi/openapi_schema.h"
#include "domain/json/fields.h"
#include "domain/json/reader.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

// Text that does not parse records a failure naming it and gives a default JsonValue, so the test
// runs on without dereferencing an empty result.
JsonValue json(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JsonValue();
}

// The example of a body schema, with a budget of its own as each import takes.
JsonValue example_of(const JsonValue &schema, const JsonValue &document) {
  OpenApiExampleBudget budget;
  return openapi_schema_example(schema, document, 0, budget);
}

// Required members come first: `name` precedes `id` in the first row although `id` is declared
// before it. An example, a default, the first of examples or the first enum entry wins over the
// type, and an example that is null still counts.
TEST(OpenApiSchema, Examples) {
  struct Case {
    const char *schema;
    const char *example;
  };
  // A format counts only as a string in exact case, so "Date" and 7 both give the plain "string".
  // In a type list "null" is passed over for "integer", while "null" as the sole type gives null.
  const std::vector<Case> cases = {
      {R"({"type":"object","required":["name"],"properties":{"id":{"type":"integer"},
          "name":{"type":"string"}}})",
       R"({"name":"string","id":0})"},
      {R"({"type":"object"})", "{}"},
      {R"({"type":"string","format":"date-time"})", R"("1970-01-01T00:00:00Z")"},
      {R"({"type":"string","format":"Date"})", R"("string")"},
      {R"({"type":"string","format":"date"})", R"("1970-01-01")"},
      {R"({"type":"string","format":"uuid"})", R"("00000000-0000-0000-0000-000000000000")"},
      {R"({"type":"string","format":"byte"})", R"("base64string")"},
      {R"({"type":"string","format":"uri"})", R"("https://example.com")"},
      {R"({"type":"string","format":"email"})", R"("user@example.com")"},
      {R"({"type":"string","format":7})", R"("string")"},
      {R"({"type":["null","integer"]})", "0"},
      {R"({"type":"null"})", "null"},
      {R"({"type":"number"})", "0"},
      {R"({"type":"boolean"})", "true"},
      {R"({"type":"array"})", "[null]"},
      {R"({"type":"array","items":{"type":"boolean"}})", "[true]"},
      {R"({"enum":["b","a"],"type":"string"})", R"("b")"},
      {R"({"type":"string","example":null})", "null"},
      {R"({"type":"string","default":"d"})", R"("d")"},
      {R"({"examples":[3,4],"type":"string"})", "3"},
      {R"({"properties":{"a":{"type":"boolean"}}})", R"({"a":true})"},
      {R"({"allOf":[{"$ref":"#/components/schemas/A"}]})", "null"},
      {"true", "null"},
      {R"({"$ref":"other.yaml#/components/schemas/A"})", "null"},
  };
  // A is an integer, so following it would give 0. The allOf row and the row with a file name
  // before the # both expect null, which shows that neither reaches A.
  const JsonValue document = json(R"({"components":{"schemas":{"A":{"type":"integer"}}}})");
  for (const Case &c : cases)
    EXPECT_EQ(compact_text(example_of(json(c.schema), document)), c.example) << c.schema;
}

TEST(OpenApiSchema, References) {
  const JsonValue document = json(R"({"components":{"schemas":{
      "Node":{"type":"object","properties":{"child":{"$ref":"#/components/schemas/Node"}}},
      "A":{"$ref":"#/components/schemas/B"},"B":{"$ref":"#/components/schemas/A"},
      "a/b":{"type":"integer"},"a~1":{"type":"boolean"},
      "list":[{"type":"string"}]}}})");
  struct Case {
    const char *ref;
    const char *example;
  };
  // In a JSON pointer ~1 stands for / and ~0 for ~, and the order of decoding matters. "a~01" has
  // to become "a~1", a boolean; decoding ~0 first would give "a~1" and then "a/b", an integer, so
  // the row would read 0 instead of true. The self-referring Node stops after seven levels with
  // null.
  const std::vector<Case> cases = {
      {"#/components/schemas/Node",
       R"({"child":{"child":{"child":{"child":{"child":{"child":{"child":null}}}}}}})"},
      {"#/components/schemas/A", "null"},
      {"#/components/schemas/a~1b", "0"},
      {"#/components/schemas/a~01", "true"},
      {"#/components/schemas/list/0", R"("string")"},
      {"#/components/schemas/list/+0", R"("string")"},
      {"#/components/schemas/list/-1", "null"},
      {"#/components/schemas/list/1", "null"},
      {"#/components/schemas/list/+", "null"},
      {"#/components/schemas/missing", "null"},
      {"#", "null"},
  };
  for (const Case &c : cases) {
    const JsonValue schema = json(std::string(R"({"$ref":")") + c.ref + "\"}");
    EXPECT_EQ(compact_text(example_of(schema, document)), c.example) << c.ref;
  }
  // A stop leaves the object that still holds its reference.
  const JsonValue unresolved = json(R"({"$ref":"#/components/schemas/list/-1"})");
  // Addresses are compared, not contents: the caller gets back a reference to its own argument.
  // That argument must therefore outlive the result, hence the named value.
  EXPECT_EQ(&resolve_openapi_ref(unresolved, document), &unresolved);
  // "-1" is a member name like any other where the list is an object.
  EXPECT_EQ(compact_text(resolve_openapi_ref(json(R"({"$ref":"#/x/-1"})"),
                                             json(R"({"x":{"-1":{"type":"string"}}})"))),
            R"({"type":"string"})");
  // No usable type is reported as nullopt, both for a list holding only "null" and for a type that
  // is a number.
  EXPECT_EQ(openapi_schema_type(json(R"({"type":["null"]})")), std::nullopt);
  EXPECT_EQ(openapi_schema_type(json(R"({"type":5})")), std::nullopt);
}

// The display text is indented by two spaces with one member per line, but an empty object stays
// on one line and a string keeps its quotes.
TEST(OpenApiSchema, ExampleText) {
  EXPECT_EQ(openapi_example_text(JsonValue::string("abc")), "\"abc\"");
  EXPECT_EQ(openapi_example_text(JsonValue::object()), "{}");
  EXPECT_EQ(
      openapi_example_text(example_of(json(R"({"type":"object","required":["name"],"properties":{
                    "id":{"type":"integer"},"name":{"type":"string"}}})"),
                                      JsonValue())),
      "{\n  \"name\": \"string\",\n  \"id\": 0\n}");
}

// Twenty properties seven deep would be 1.3e9 values: the budget cuts the example short.
TEST(OpenApiSchema, WideSchemasStopAtTheBudget) {
  std::string properties;
  for (int i = 0; i < 20; ++i)
    properties += std::string(i ? "," : "") + "\"p" + std::to_string(i) +
                  R"(":{"$ref":"#/components/schemas/Wide"})";
  const JsonValue document = json(R"({"components":{"schemas":{"Wide":{"type":"object",)"
                                  R"("properties":{)" +
                                  properties + "}}}}}");
  // The budget is declared here, not taken from example_of, because its flag is read after the
  // call. Running out is no error: the result is still an object.
  OpenApiExampleBudget budget;
  const JsonValue example =
      openapi_schema_example(json(R"({"$ref":"#/components/schemas/Wide"})"), document, 0, budget);
  EXPECT_TRUE(budget.exhausted);
  EXPECT_TRUE(example.is_object());

  // A one-property schema fits in a fresh budget and leaves the flag unset, so the flag tells a
  // cut example from a complete one.
  OpenApiExampleBudget small;
  openapi_schema_example(json(R"({"type":"object","properties":{"a":{"type":"string"}}})"),
                         JsonValue(), 0, small);
  EXPECT_FALSE(small.exhausted);
}

} // namespace
