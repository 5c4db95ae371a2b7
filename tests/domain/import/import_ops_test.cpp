/*
 * Pins the small helpers that importers share: turning JSON values into text, handling
 * Content-Type headers, making names unique, merging rows and numbering ids. Each test stands
 * alone, but within a test the steps often build on one another, because the helpers change the
 * header list, name set or counter they are given.
 */
#include "domain/import/import_ops.h"

#include "domain/json/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::importing;

TEST(ImportOps, JsonValueText) {
  // Nested content objects are unwrapped until a plain value is left, so {"content":{"content":5}}
  // gives 5, while an object without content becomes compact JSON. Fractions and exponents are
  // normalised, but 18446744073709551617, which is 2^64 + 1, must keep each digit although no
  // 64-bit integer can hold it.
  const std::vector<std::pair<const char *, const char *>> rows = {
      {R"({"content":{"content":5}})", "5"},
      {R"({"type":"text"})", R"({"type":"text"})"},
      {R"([1, "a"])", R"([1,"a"])"},
      {"1.5", "1.5"},
      {"1.50", "1.5"},
      {"1e2", "100"},
      {"-2.5E-1", "-0.25"},
      {"42", "42"},
      {"18446744073709551617", "18446744073709551617"},
      {"null", ""},
      {"true", "true"},
      {R"("a\"b")", "a\"b"},
  };
  for (const auto &[json, text] : rows)
    EXPECT_EQ(json_value_text(parse_json(json).value()), text) << json;
}

TEST(ImportOps, ContentTypeHelpers) {
  std::vector<KeyValue> headers = {{"content-type", "text/plain", "", false}};
  EXPECT_EQ(find_content_type(headers), "text/plain");
  // The existing row has false in its last field. The lookup above still finds it, yet it does not
  // stop a new header from being added; the second call adds nothing because by then a row with
  // true is there.
  ensure_content_type(headers, "application/json");
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1], (KeyValue{"Content-Type", "application/json", "", true}));
  ensure_content_type(headers, "application/xml");
  EXPECT_EQ(headers.size(), 2u);
  EXPECT_EQ(find_content_type({}), std::nullopt);

  // Case and parameters after the semicolon are ignored. The +json ending decides for
  // sparql-results+json, while sparql-query has a format of its own.
  const std::vector<std::pair<const char *, std::optional<RawFormat>>> formats = {
      {"", std::nullopt},
      {"APPLICATION/XML", RawFormat::xml},
      {"Text/Plain; charset=utf-8", RawFormat::text},
      {"application/vnd.api+json; charset=utf-8", RawFormat::json},
      {"application/sparql-results+json", RawFormat::json},
      {"application/sparql-query", RawFormat::sparql},
      {"text/csv", RawFormat::text},
      {"application/octet-stream", std::nullopt},
  };
  for (const auto &[type, format] : formats)
    EXPECT_EQ(raw_format_for_content_type(type), format) << type;
}

TEST(ImportOps, UniqueImportName) {
  std::set<std::string, std::less<>> used = {"Untitled", "Untitled_1"};
  // A blank name becomes Untitled. That name and Untitled_1 are taken, so the first free suffix is
  // 2, and the new name is added to the set for later calls.
  EXPECT_EQ(unique_import_name(used, "  "), "Untitled_2");
  EXPECT_TRUE(used.contains("Untitled_2"));
  EXPECT_EQ(unique_import_name(used, "Users"), "Users");
  EXPECT_EQ(unique_import_name(used, "Users"), "Users_1");
  // Names are compared and returned untrimmed, so the leading blank makes this one new.
  EXPECT_EQ(unique_import_name(used, " Users"), " Users");
}

TEST(ImportOps, UpsertRows) {
  std::vector<KeyValue> rows = {{"Accept", "a", "", true}, {"X-Id", "1", "", true}};
  // Header names match without regard to case, and the whole row is replaced where it stands,
  // spelling included; a new key goes to the end.
  upsert_key_values(rows, {{"accept", "b", "", true}, {"X-New", "n", "", true}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (KeyValue{"accept", "b", "", true}));
  EXPECT_EQ(rows[2].key, "X-New");

  const auto var = [](std::string key, std::string value) {
    EnvVar v;
    v.key = std::move(key);
    v.value = std::move(value);
    return v;
  };
  std::vector<EnvVar> vars = {var("host", "a"), var("Port", "1")};
  // Variable names match by exact case, unlike the rows above: port does not replace Port and
  // becomes a third variable.
  upsert_env_vars(vars, {var("host", "b"), var("port", "2")});
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[0].value, "b");
  EXPECT_EQ(vars[1].value, "1");
  EXPECT_EQ(vars[2].key, "port");
}

TEST(ImportOps, IdsCountAcrossKinds) {
  // One counter serves all kinds, so the number alone is already unique within an import.
  ImportIds ids;
  EXPECT_EQ(ids.next("request"), "import-request-1");
  EXPECT_EQ(ids.next("folder"), "import-folder-2");
  EXPECT_EQ(ids.next("collection"), "import-collection-3");
}

} // namespace
