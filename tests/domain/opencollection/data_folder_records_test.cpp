/*
 * Feeds YAML text to the readers of stored records and checks the values they return and the exact
 * wording of their refusals. The collection and environment readers take whole file text, while
 * the two extension readers take a node, so their input goes through `parse_yaml_document` first.
 * A result holds either a record or an error, and a test asserts which one it got before it looks
 * inside.
 */
#include "domain/opencollection/data_folder_records.h"
#include "domain/yaml/yaml_parse.h"

#include <gtest/gtest.h>

namespace selvor::opencollection {
namespace {

// Both file readers are given this block because a collection without it is refused. Appending it
// to a refusal case leaves the case's own mistake as the one reported.
const std::string ext = "extensions: {selvor: {id: c1, order: 3}}\n";

TEST(DataFolderRecords, CollectionFile) {
  // Scalars in text fields keep their spelling: `~` becomes the name "~", not an absent one, and
  // the numbers 5 and 1 become "5" and "1". With both spellings of the skip list present, the
  // result holds only the entry of `skip_inherited`.
  auto file = collection_file_from_text("info: {name: ~}\nvariables:\n  - name: a\n    value: 5\n"
                                        "runtime:\n  scripts:\n    - {kind: tests, code: 1}\n"
                                        "  skip_inherited: [x]\n  skipInherited: [ignored]\n" +
                                        ext);
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->info->name, "~");
  EXPECT_EQ(file->variables, (std::vector<OpenCollectionVar>{{"a", "5", true, false}}));
  ASSERT_EQ(file->runtime.scripts.size(), 1u);
  EXPECT_EQ(file->runtime.scripts[0].code, "1");
  EXPECT_EQ(file->runtime.scripts[0].syntax, ScriptSyntax::scrivel);
  EXPECT_EQ(file->runtime.skip_inherited, std::vector<std::string>{"x"});
  EXPECT_EQ(file->extensions.selvor, (EntityExtension{"c1", 3}));
}

TEST(DataFolderRecords, Refusals) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A missing `id` is reported whether or not `order` is given. Quoting decides the type, so '3'
  // is a string and no order, and 007 counts as a string too because of its leading zeros.
  const Case cases[] = {
      {"info: {name: x}\n", "missing field `extensions`"},
      {"extensions: ~\n", "invalid type: null, expected struct EntityExtensions"},
      {"extensions: {other-tool: {x: 1}}\n", "missing field `selvor`"},
      {"extensions: {selvor: {order: 1}}\n", "missing field `id`"},
      {"extensions: {selvor: {}}\n", "missing field `id`"},
      {"extensions: {selvor: {id: a, order: '3'}}\n", "invalid type: string \"3\", expected i64"},
      {"extensions: {selvor: {id: a, order: 007}}\n", "invalid type: string \"007\", expected i64"},
      {"variables:\n  - value: 1\n" + ext, "missing field `name`"},
      {"runtime:\n  scripts:\n    - {kind: pre-request, code: x}\n" + ext,
       "unknown variant `pre-request`, expected one of `before-request`, `after-response`, "
       "`tests`"},
      {"runtime:\n  scripts:\n    - {code: x}\n" + ext, "missing field `kind`"},
      {"runtime:\n  assertions:\n    - {expression: x}\n" + ext, "missing field `operator`"},
      {"a: 1\n---\n" + ext,
       "deserializing from YAML containing more than one document is not supported"},
  };
  for (const auto &c : cases) {
    auto file = collection_file_from_text(c.text);
    ASSERT_FALSE(file) << c.text;
    EXPECT_EQ(file.error().message, c.message) << c.text;
  }
  // A tag alone names a script's kind or language as its text does; the names stay exact.
  auto tagged = collection_file_from_text(
      "runtime:\n  scripts:\n    - {kind: !after-response , code: x, syntax: !postman }\n" + ext);
  ASSERT_TRUE(tagged) << tagged.error().text();
  ASSERT_EQ(tagged->runtime.scripts.size(), 1u);
  EXPECT_EQ(tagged->runtime.scripts[0].kind, ScriptKind::after_response);
  EXPECT_EQ(tagged->runtime.scripts[0].syntax, ScriptSyntax::postman);
  auto wrong_case =
      collection_file_from_text("runtime:\n  scripts:\n    - {kind: !Tests , code: x}\n" + ext);
  ASSERT_FALSE(wrong_case);
  EXPECT_EQ(wrong_case.error().message,
            "unknown variant `Tests`, expected one of `before-request`, `after-response`, `tests`");
  // Unlike 007, a hexadecimal number is an integer: 0x10 is read as 16.
  auto order = collection_file_from_text("extensions: {selvor: {id: c1, order: 0x10}}\n");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->extensions.selvor.order, 16);
}

TEST(DataFolderRecords, Environment) {
  auto env = stored_environment_file_from_text("name: Globals\n" + ext);
  ASSERT_TRUE(env);
  EXPECT_EQ(env->name, "Globals");
}

TEST(DataFolderRecords, NodeReading) {
  auto node = yaml::parse_yaml_document("kind: history\nschema_version: 1\nid: h1\nsent_at_ms: ~\n"
                                        "order: 4\nrequest_id: r9\n");
  ASSERT_TRUE(node);
  auto snapshot = snapshot_extension_from_node(*node);
  ASSERT_TRUE(snapshot) << snapshot.error().text();
  EXPECT_EQ(snapshot->id, "h1");
  // A null time is accepted and read as no time at all.
  EXPECT_FALSE(snapshot->sent_at_ms);
  struct Case {
    const char *text;
    const char *message;
  };
  // The numbers sit just outside their types: 4294967296 is one more than the largest u32, and -1
  // is one less than the smallest u64.
  const Case cases[] = {
      {"kind: h\nschema_version: 4294967296\nid: x\n",
       "invalid value: integer `4294967296`, expected u32"},
      {"kind: h\nschema_version: 1\nid: x\nsent_at_ms: -1\n",
       "invalid value: integer `-1`, expected u64"},
      {"schema_version: 1\n", "missing field `kind`"},
  };
  for (const auto &c : cases) {
    auto bad = snapshot_extension_from_node(*yaml::parse_yaml_document(c.text));
    ASSERT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error().message, c.message);
  }
  // The node reader does not turn numbers into text, so an id of 17 is refused here, although the
  // collection reader took a script's code of 1 as "1".
  auto entity = entity_extension_from_node(*yaml::parse_yaml_document("id: 17\norder: 1\n"));
  ASSERT_FALSE(entity);
  EXPECT_EQ(entity.error().message, "invalid type: integer `17`, expected a string");
}

} // namespace
} // namespace selvor::opencollection
