// The schema validator against ajv 8 and tv4 1.3.0: each [schema, instance] of
// tests/fixtures/script/json_schema/cases.js gives the verdict and the errors (paths, keywords,
// params, messages) that the libraries gave (expected.json, written by generate.js beside it).
#include "script/js/js_null.h"
#include "script/run/value_text.h"
#include "script/schema/json_schema.h"
#include "scrivel/types/script_map.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace {

using namespace selvor::script;
using nlohmann::ordered_json;
using scrivel::Dynamic;

Dynamic value_of(const ordered_json &j) { return *parse_json_to_script(j.dump(), true); }

ordered_json json_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is(scrivel::Kind::map) && !is_js_null(v)) {
    ordered_json out = ordered_json::object();
    for (const auto &e : v.as_map().entries())
      if (!read_through(e.value).is_unit())
        out[e.key.str()] = json_of(e.value);
    return out;
  }
  if (v.is(scrivel::Kind::array)) {
    ordered_json out = ordered_json::array();
    for (const Dynamic &e : v.as_array())
      out.push_back(json_of(e));
    return out;
  }
  if (v.is_float() && std::floor(v.as_float()) == v.as_float() && std::fabs(v.as_float()) < 9e15)
    return static_cast<std::int64_t>(v.as_float());
  return ordered_json::parse(script_value_to_json_text(v));
}

TEST(JsonSchema, ErrorsReadAsAjvAndTv4Gave) {
  const auto cases = ordered_json::parse(
      support::read_text_file(std::filesystem::path(SELVOR_SOURCE_DIR) /
                              "tests/fixtures/script/json_schema/expected.json"));
  ASSERT_FALSE(cases.empty());
  for (const auto &c : cases) {
    const std::string label = c["schema"].dump() + " / " + c["instance"].dump();
    const auto v = schema::validate(value_of(c["instance"]), value_of(c["schema"]));
    if (c.contains("compile_error")) {
      EXPECT_EQ(v.unresolved.value_or("(none)"), c["compile_error"].get<std::string>()) << label;
    } else {
      EXPECT_FALSE(v.unresolved) << label;
      ordered_json ajv = ordered_json::array();
      for (const auto &e : v.errors)
        if (e.in_ajv) {
          ordered_json row = json_of(schema::error_to_ajv(e));
          row.erase("dataPath");
          ajv.push_back(row);
        }
      EXPECT_EQ(ajv.dump(), c["ajv"].dump()) << label;
      EXPECT_EQ(ajv.empty(), c["valid"].get<bool>()) << label;
    }
    if (!c.contains("tv4") || c["tv4"].is_null())
      continue;
    // tv4 lists additionalProperties errors last.
    ordered_json tv4 = ordered_json::array(), later = ordered_json::array();
    for (const auto &e : v.errors)
      if (e.in_tv4)
        (e.additional_property ? later : tv4).push_back(json_of(schema::error_to_tv4(e)));
    for (auto &row : later)
      tv4.push_back(row);
    EXPECT_EQ(tv4.dump(), c["tv4"].dump()) << label;
  }
}

// Asked to check formats (as the jsonSchema assertions are), a format is checked however deep
// the subschema that names it; the oracle rows above show the same schemas pass unchecked.
TEST(JsonSchema, AskedFormatsAreCheckedInNestedSubschemas) {
  const std::pair<const char *, const char *> cases[] = {
      {R"({"anyOf": [{"format": "email"}]})", R"("not an address")"},
      {R"({"items": {"oneOf": [{"format": "date"}, {"type": "number"}]}})", R"(["someday"])"},
      {R"({"properties": {"a": {"not": {"not": {"format": "ipv4"}}}}})", R"({"a": "1.2.3"})"},
  };
  for (const auto &[schema, instance] : cases) {
    const auto s = value_of(ordered_json::parse(schema));
    const auto i = value_of(ordered_json::parse(instance));
    EXPECT_FALSE(schema::validate(i, s, true).errors.empty()) << schema;
    EXPECT_TRUE(schema::validate(i, s, false).errors.empty()) << schema;
  }
}

} // namespace
