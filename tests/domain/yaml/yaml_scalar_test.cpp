/*
 * Parses short texts and checks the kind each value resolves to, its printed form, or the exact
 * error. The table of plain scalars drives one parameterised test; the document tests after it
 * cover empty texts, refusals with their messages, syntax errors and alias expansion. They all go
 * through parse_yaml_document and share no state.
 */
#include "domain/yaml/yaml_parse.h"

#include <gtest/gtest.h>

namespace selvor::yaml {
namespace {

// For booleans and nulls the test compares only the kind, so `printed` is left empty there and has
// no effect.
struct ScalarCase {
  const char *text;
  YamlKind kind;
  const char *printed; // number_text for numbers, the text for strings
};

class PlainScalar : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(PlainScalar, ResolvesByTheCoreSchema) {
  const auto &c = GetParam();
  // The text becomes the value of a one-line block mapping, so a case must be valid after "v: ",
  // quotes and tags included.
  auto node = parse_yaml_document(std::string("v: ") + c.text);
  ASSERT_TRUE(node) << node.error().text();
  const YamlNode *value = node->find("v");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->kind, c.kind) << c.text;
  if (c.kind == YamlKind::integer || c.kind == YamlKind::floating) {
    EXPECT_EQ(number_text(*value), c.printed);
  } else if (c.kind == YamlKind::string) {
    EXPECT_EQ(value->text, c.printed);
  }
}

// Prefixed numbers print in decimal: 0o17 is 1*8+7 = 15. A sign may stand before the prefix but
// not after it, and a leading zero without a prefix leaves a string. The 40-digit integer falls
// back to a float, while 1e400, beyond the range of a double, stays a string. Quotes keep 123 a
// string unless a tag such as !!int asks otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainScalar,
    ::testing::Values(
        ScalarCase{"yes", YamlKind::string, "yes"}, ScalarCase{"off", YamlKind::string, "off"},
        ScalarCase{"Y", YamlKind::string, "Y"}, ScalarCase{"TRUE", YamlKind::boolean, ""},
        ScalarCase{"tRUE", YamlKind::string, "tRUE"}, ScalarCase{"~", YamlKind::null, ""},
        ScalarCase{"Null", YamlKind::null, ""}, ScalarCase{"0x1F", YamlKind::integer, "31"},
        ScalarCase{"0o17", YamlKind::integer, "15"}, ScalarCase{"0b101", YamlKind::integer, "5"},
        ScalarCase{"-0x10", YamlKind::integer, "-16"}, ScalarCase{"+7", YamlKind::integer, "7"},
        ScalarCase{"0x-1", YamlKind::string, "0x-1"}, ScalarCase{"+-1", YamlKind::string, "+-1"},
        ScalarCase{"007", YamlKind::string, "007"}, ScalarCase{"-012", YamlKind::string, "-012"},
        ScalarCase{"0", YamlKind::integer, "0"}, ScalarCase{"-0", YamlKind::integer, "0"},
        ScalarCase{"1.5", YamlKind::floating, "1.5"},
        ScalarCase{"1e3", YamlKind::floating, "1000.0"},
        ScalarCase{".inf", YamlKind::floating, ".inf"},
        ScalarCase{"-.Inf", YamlKind::floating, "-.inf"},
        ScalarCase{".nan", YamlKind::floating, ".nan"},
        ScalarCase{"1e400", YamlKind::string, "1e400"},
        ScalarCase{"infinity", YamlKind::string, "infinity"},
        ScalarCase{"'123'", YamlKind::string, "123"},
        ScalarCase{"\"true\"", YamlKind::string, "true"},
        ScalarCase{"!!int '12'", YamlKind::integer, "12"},
        ScalarCase{"1234567890123456789012345678901234567890", YamlKind::floating,
                   "1.2345678901234568e+39"}));

TEST(YamlDocument, EmptyTextsAreOneNullDocument) {
  for (const char *text : {"", "# only a comment\n\n"}) {
    auto node = parse_yaml_document(text);
    ASSERT_TRUE(node) << text;
    EXPECT_TRUE(node->is_null());
    EXPECT_TRUE(node->is_empty_plain());
  }
}

TEST(YamlDocument, RefusesWhatTheReaderMustNotAccept) {
  struct Case {
    std::string text;
    std::string message;
  };
  // 128 nested sequences are the deepest that may be read; the pair pins both sides of that limit.
  std::string deep_128(128, '[');
  deep_128 += std::string(128, ']');
  std::string deep_129(129, '[');
  deep_129 += std::string(129, ']');
  // Keys are compared as resolved values, so true and True collide though their texts differ.
  // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit integer: it is refused, not
  // turned into a float as the 40-digit number is.
  const Case cases[] = {
      {"a: 1\n---\nb: 2\n", std::string(more_than_one_document)},
      {"a: 1\n---\n", std::string(more_than_one_document)},
      {deep_129, "recursion limit exceeded"},
      {"a: 1\na: 2\n", "duplicate entry with key \"a\""},
      {"true: 1\nTrue: 2\n", "duplicate entry with key `true`"},
      {"v: 18446744073709551616\n",
       "invalid type: integer `18446744073709551616`, expected as u128"},
      {"v: !!bool maybe\n", "invalid value: string \"maybe\", expected a boolean"},
  };
  for (const auto &c : cases) {
    auto node = parse_yaml_document(c.text);
    ASSERT_FALSE(node) << c.text;
    EXPECT_EQ(node.error().message, c.message) << c.text;
  }
  EXPECT_TRUE(parse_yaml_document(deep_128));
}

// The bracket is never closed. Only the presence of a line in text() is checked, not which line it
// names.
TEST(YamlDocument, SyntaxErrorsCarryTheirPosition) {
  auto node = parse_yaml_document("a: [1, 2\nb: 3\n");
  ASSERT_FALSE(node);
  EXPECT_NE(node.error().text().find("line "), std::string::npos) << node.error().text();
}

TEST(YamlDocument, AliasesAreCopiesAndBounded) {
  auto node = parse_yaml_document("a: &x {k: 1}\nb: *x\n");
  ASSERT_TRUE(node);
  EXPECT_EQ(*node->find("a"), *node->find("b"));

  // Each level doubles the previous one: the copies grow far beyond the text.
  std::string laughs = "a0: &a0 [x, x]\n";
  // a0 holds 2 scalars and a1 holds 4, so a39 would hold 2^40; the parser has to stop while
  // expanding, long before that.
  for (int i = 1; i < 40; ++i) {
    laughs += fmt::format("a{}: &a{} [*a{}, *a{}]\n", i, i, i - 1, i - 1);
  }
  auto bomb = parse_yaml_document(laughs);
  ASSERT_FALSE(bomb);
  EXPECT_EQ(bomb.error().message, "repetition limit exceeded");
}

} // namespace
} // namespace selvor::yaml
