// ajv's steps before it validates: the schema's own check (with and without strict mode) and
// coerceTypes. Texts and results from ajv 8.20.0 under Node 20.
#include "script/run/value_text.h"
#include "script/schema/json_schema.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;
using scrivel::Dynamic;

// The parse result is used without a check, so each text given here must be valid JSON.
Dynamic json(const std::string &text) { return *parse_json_to_script(text, true); }

// The expected text names the place of the problem as a path from the root, written "data". In the
// definitions row the bad type sits in the second entry of allOf, hence
// data/definitions/x/allOf/1/type.
TEST(SchemaCheck, FirstProblemOfTheSchema) {
  const struct {
    const char *schema;
    // The unknown keyword "foo" appears twice, once for each setting: it passes without strict
    // mode and is a problem with it.
    bool strict;
    const char *problem; // "" when it passes
  } cases[] = {
      {"5", false, "schema must be object or boolean"},
      {"[]", false, "schema is invalid: data must be object,boolean"},
      {"true", true, ""},
      {R"({"properties": {"a": 3}})", false,
       "schema is invalid: data/properties/a must be object,boolean"},
      {R"({"items": {"type": "text"}})", false,
       "schema is invalid: data/items/type must be equal to one of the allowed values"},
      {R"({"foo": 1})", false, ""},
      {R"({"foo": 1})", true, "strict mode: unknown keyword: \"foo\""},
      {R"({"type": 5})", false,
       "schema is invalid: data/type must be equal to one of the allowed values"},
      // An empty list names no type: both peers' ajv refuse it, and so does this check.
      {R"({"type": []})", false,
       "schema is invalid: data/type must be equal to one of the allowed values"},
      {R"({"type": ["string", "x"]})", false,
       "schema is invalid: data/type must be equal to one of the allowed values"},
      {R"({"definitions": {"x": {"allOf": [{}, {"type": "nope"}]}}})", false,
       "schema is invalid: data/definitions/x/allOf/1/type must be equal to one of the allowed "
       "values"},
      {R"({"not": 5})", false, "schema is invalid: data/not must be object,boolean"},
      {R"({"additionalProperties": true, "not": {}})", false, ""},
      {R"({"additionalProperties": 1})", false,
       "schema is invalid: data/additionalProperties must be object,boolean"},
      {R"({"anyOf": [5]})", false, "schema is invalid: data/anyOf/0 must be object,boolean"},
      {R"({"title": "t", "properties": {"a": {"type": "string", "format": "email"}}})", true, ""},
  };
  // No problem comes back as an empty optional, which value_or turns into the "" of the passing
  // rows.
  for (const auto &c : cases)
    EXPECT_EQ(schema::schema_check(json(c.schema), c.strict).value_or(""), c.problem)
        << c.schema << (c.strict ? " (strict)" : "");
}

// A value that cannot take the named type stays as it was, without an error: "4.5" is not whole,
// so against integer it remains a string.
TEST(SchemaCoerceTypes, ScalarsTakeTheNamedType) {
  const struct {
    // With a list of types, 1 against ["null", "string"] cannot become null and turns into "1".
    // Only what a subschema names is touched, so "b" keeps its string, and items given as a list
    // leaves its array alone.
    const char *value, *schema, *result;
  } cases[] = {
      {R"("42")", R"({"type": "integer"})", "42"},
      {R"(" 4.5 ")", R"({"type": "number"})", "4.5"},
      {R"("4.5")", R"({"type": "integer"})", R"("4.5")"},
      {R"("")", R"({"type": "number"})", R"("")"},
      {R"("3.0")", R"({"type": "number"})", "3"},
      {R"("TRUE")", R"({"type": "boolean"})", R"("TRUE")"},
      {R"("true")", R"({"type": "boolean"})", "true"},
      {"0", R"({"type": "boolean"})", "false"},
      {"true", R"({"type": "integer"})", "1"},
      {"1.5", R"({"type": "string"})", R"("1.5")"},
      {"null", R"({"type": "string"})", R"("")"},
      {"false", R"({"type": "null"})", "null"},
      {R"("")", R"({"type": "null"})", "null"},
      {"7", R"({"type": ["string"]})", R"("7")"},
      {"1", R"({"type": ["null", "string"]})", R"("1")"},
      {R"({"a": "1", "b": "2"})", R"({"properties": {"a": {"type": "number"}}})",
       R"({"a":1,"b":"2"})"},
      {R"(["1", "x"])", R"({"items": {"type": "number"}})", R"([1,"x"])"},
      {R"(["1"])", R"({"items": [{"type": "number"}]})", R"(["1"])"},
      {R"({"n": {"m": "2"}})",
       R"({"properties": {"n": {"properties": {"m": {"type": "integer"}}}}})", R"({"n":{"m":2}})"},
  };
  // Results are compared as JSON text, which tells the number 42 from the string "42" and shows
  // "3.0" as 3.
  for (const auto &c : cases)
    EXPECT_EQ(script_value_to_json_text(schema::schema_coerce_types(json(c.value), json(c.schema))),
              c.result)
        << c.value << " against " << c.schema;
  // Beyond the integers, a number stays floating: 1e20.
  const Dynamic big = schema::schema_coerce_types(json(R"("1e20")"), json(R"({"type": "number"})"));
  // 1e20 does not fit a 64-bit integer. The kind is asserted first because the next line reads the
  // value as a float.
  ASSERT_TRUE(big.is_float());
  EXPECT_EQ(big.as_float(), 1e20);
}

// The coerced result is dropped on purpose: the check is that the argument still holds the string
// "1", even in its nested entry, after the call.
TEST(SchemaCoerceTypes, TheValueGivenIsLeftAsItWas) {
  const Dynamic value = json(R"({"a": "1"})");
  (void)schema::schema_coerce_types(value, json(R"({"properties": {"a": {"type": "number"}}})"));
  EXPECT_EQ(script_value_to_json_text(value), R"({"a":"1"})");
}

} // namespace
