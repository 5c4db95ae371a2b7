/*
 * Writes YamlNode trees, built by hand or parsed, and compares the output byte for byte where
 * layout matters; several tests then parse it back, since the writer may choose any style only if
 * the same tree returns. One test drives YamlWriter by events instead of a tree. The last ones
 * check the neighbouring conversions, from YAML to JSON values and from nodes to display text.
 */
#include "domain/yaml/yaml_json.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_text.h"
#include "domain/yaml/yaml_writer.h"

#include "domain/json/reader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace selvor::yaml {
namespace {

TEST(YamlWriter, QuotesTextsThatWouldReadBackAsAnotherKind) {
  YamlNode root = YamlNode::mapping_value();
  for (const char *text : {"true", "null", "12", "012", ""}) {
    // The same text serves as key and value, so quoting is checked in both places. An unquoted
    // empty text would read back as null.
    root.entries.push_back({YamlNode::string_value(text), YamlNode::string_value(text)});
  }
  root.set("plain", YamlNode::string_value("hello world"));
  root.set("lines", YamlNode::string_value("one\ntwo"));
  root.set("n", YamlNode::int_value(-3));
  auto text = yaml_document_text(root);
  ASSERT_TRUE(text) << text.error().text();
  // 012 is quoted as well, although the parser reads numbers with a leading zero, such as 007, as
  // strings. "one\ntwo" has no final line break, hence the |- header.
  EXPECT_EQ(*text, "'true': 'true'\n'null': 'null'\n'12': '12'\n'012': '012'\n'': ''\n"
                   "plain: hello world\nlines: |-\n  one\n  two\nn: -3\n");
  auto back = parse_yaml_document(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, root);
}

// Bytes that are not UTF-8 make the writing fail with its own message, wherever they are.
TEST(YamlWriter, TextThatIsNotUtf8FailsTheWriting) {
  YamlNode value = YamlNode::mapping_value();
  value.set("k", YamlNode::string_value("\xff"));
  YamlNode key = YamlNode::mapping_value();
  // \xc3 opens a two-byte character whose second byte is missing.
  key.entries.push_back({YamlNode::string_value("a\xc3"), YamlNode::int_value(1)});
  YamlNode tagged = YamlNode::sequence_value();
  // The sequence is empty, so its tag is the only text that can make the writing fail.
  tagged.tag = "!t\xfe";
  const std::pair<const char *, YamlNode> cases[] = {
      {"a lone scalar", YamlNode::string_value("\xfe\xff")},
      {"a value", value},
      {"a key cut inside a character", key},
      {"a tag", tagged},
  };
  for (const auto &[name, node] : cases) {
    auto text = yaml_document_text(node);
    // The message dereferences `text` only when the assertion fails, which is when it holds a
    // value.
    ASSERT_FALSE(text) << name << ": " << *text;
    EXPECT_EQ(text.error().text(), "text to write is not valid UTF-8") << name;
  }
}

// Dashes stand in the column of their key, at the top and under the nested y. The flow list [2]
// comes out as a block, so flow style does not survive writing.
TEST(YamlWriter, SequencesAreFlushWithTheirKey) {
  auto node = parse_yaml_document("a:\n  - x: 1\n    y: [2]\n");
  ASSERT_TRUE(node);
  auto text = yaml_document_text(*node);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "a:\n- x: 1\n  y:\n  - 2\n");
}

// Texts with a tab or a space before a line break stay literal blocks, wherever they sit, and
// read back as they were; one Tab typed into a body then changes one line of the file.
TEST(YamlWriter, TextsWithTabsAndTrailingSpacesStayBlocks) {
  struct Case {
    const char *name;
    std::string text;
    const char *written;
  };
  // The header follows the text: no final line break gives |-, one gives |, more give |+. The
  // digit 2 appears when the first line with content opens with a space or tab: without it, the
  // four spaces before x in "  x \ny" would count as indentation and y would fall outside the
  // block. Empty lines before an x in the first column need no digit.
  const Case cases[] = {
      {"a tab in a line", "{\n\t\"a\": 1\n}\n", "|\n  {\n  \t\"a\": 1\n  }\n"},
      {"a space before a break", "one \ntwo", "|-\n  one \n  two\n"},
      {"a space at the end", "one\ntwo ", "|-\n  one\n  two \n"},
      {"a first line opening with a tab", "\tx\ny\n", "|2\n  \tx\n  y\n"},
      {"a first line opening with spaces", "  x \ny", "|2-\n    x \n  y\n"},
      {"empty and blank lines", "\n \n\tz\n\n\n", "|2+\n\n   \n  \tz\n\n\n"},
      {"empty lines before the first", "\n\nx \n", "|\n\n\n  x \n"},
      {"text that is not ASCII", "caf\xc3\xa9\t\n", "|\n  caf\xc3\xa9\t\n"},
  };
  // Each text is written as a mapping value, as a sequence item and as a value inside an item,
  // because the indentation differs in each place.
  for (const auto &c : cases) {
    YamlNode root = YamlNode::mapping_value();
    root.set("body", YamlNode::string_value(c.text));
    YamlNode item = YamlNode::mapping_value();
    item.set("k", YamlNode::string_value(c.text));
    YamlNode list = YamlNode::sequence_value();
    list.items.push_back(YamlNode::string_value(c.text));
    list.items.push_back(item);
    root.set("list", list);
    auto text = yaml_document_text(root);
    ASSERT_TRUE(text) << c.name << ": " << text.error().text();
    // The prefix ends just after the first item's "|", so it shows that item is a block too; the
    // round trip below covers the rest.
    EXPECT_TRUE(text->starts_with(std::string("body: ") + c.written + "list:\n- |"))
        << c.name << ":\n"
        << *text;
    auto back = parse_yaml_document(*text);
    ASSERT_TRUE(back) << c.name << ":\n" << *text;
    EXPECT_EQ(*back, root) << c.name << ":\n" << *text;
    // A scalar as the whole document has no parent to indent from. Its layout is left open and
    // only the text read back counts.
    auto alone = yaml_document_text(YamlNode::string_value(c.text));
    ASSERT_TRUE(alone) << c.name;
    auto alone_back = parse_yaml_document(*alone);
    ASSERT_TRUE(alone_back) << c.name << ":\n" << *alone;
    EXPECT_EQ(alone_back->text, c.text) << c.name << ":\n" << *alone;
  }
  // A carriage return or another control character still needs the double quotes.
  for (const char *text : {"a\r\nb\t", "a\x01\nb "}) {
    // Both texts also have a tab or space at the end, so the control character must win over the
    // rule that keeps blocks.
    YamlNode root = YamlNode::mapping_value();
    root.set("body", YamlNode::string_value(text));
    auto written = yaml_document_text(root);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->starts_with("body: \"")) << *written;
  }
}

TEST(YamlWriter, EventsWithTags) {
  YamlWriter writer;
  ASSERT_TRUE(writer.begin_mapping());
  ASSERT_TRUE(writer.scalar("k"));
  // The tag goes to the next scalar written, so it must be set after the key and before the value;
  // set earlier, it would land on k. The writer adds the "!".
  writer.set_tag("custom");
  ASSERT_TRUE(writer.scalar("v", ScalarStyle::double_quoted));
  ASSERT_TRUE(writer.end_mapping());
  auto text = writer.finish();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "k: !custom \"v\"\n");
}

TEST(YamlJson, FlowTextGivesTheJsonValue) {
  auto value = parse_yaml_as_json(R"({"x": [1, 2.5, true, null], "n": -2, "s": "t"})");
  ASSERT_TRUE(value) << value.error().text();
  EXPECT_EQ(*value, *selvor::parse_json(R"({"x": [1, 2.5, true, null], "n": -2, "s": "t"})"));
  auto empty = parse_yaml_as_json("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->is_null());
  // JSON has no infinity, so .inf becomes null instead of failing.
  auto inf = parse_yaml_as_json("[.inf, .nan]");
  ASSERT_TRUE(inf);
  EXPECT_TRUE(inf->items()[0].is_null());
  // 2^64 fails here with the JSON range message, not with the one parse_yaml_document gives for
  // the same number.
  auto big = parse_yaml_as_json("18446744073709551616");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message, "JSON number out of range");
}

TEST(YamlJson, FloatTextsAsTheJsonLibraryWritesThem) {
  // The values include both zeros, the smallest subnormal double (5e-324) and neighbouring powers
  // of ten, where fixed notation gives way to an exponent. The expected text comes from the
  // library at run time, so the two must agree digit for digit.
  const double values[] = {0.0,  -0.0, 1.0,     -2.5,       1e14,  1e15,   1e16,  1e-4,
                           1e-5, 0.1,  1 / 3.0, 123456.789, 1e300, 5e-324, -1e-7, 12345678901234.5};
  for (double v : values)
    EXPECT_EQ(selvor::yaml::json_float_text(v), nlohmann::json(v).dump()) << v;
}

TEST(YamlText, TextsOfValues) {
  auto doc = parse_yaml_document("s: hi\nm: {content: c}\nb: true\nn: 4.5\nl: [a, b]\nt: !x y\n");
  ASSERT_TRUE(doc);
  // yaml_value_text gives a mapping's `content` entry, and an empty text for sequences, tagged
  // values and a null pointer.
  EXPECT_EQ(yaml_value_text(doc->find("s")), "hi");
  EXPECT_EQ(yaml_value_text(doc->find("m")), "c");
  EXPECT_EQ(yaml_value_text(doc->find("b")), "true");
  EXPECT_EQ(yaml_value_text(doc->find("n")), "4.5");
  EXPECT_EQ(yaml_value_text(doc->find("l")), "");
  EXPECT_EQ(yaml_value_text(doc->find("t")), "");
  EXPECT_EQ(yaml_value_text(nullptr), "");
  // yaml_scalar_text writes what yaml_value_text leaves empty as YAML, without a final line break.
  EXPECT_EQ(yaml_scalar_text(doc->find("l")), "- a\n- b");
  EXPECT_EQ(yaml_scalar_text(doc->find("t")), "!x y");
  EXPECT_EQ(value_to_text(doc->find("l")), "Sequence [String(\"a\"), String(\"b\")]");
}

} // namespace
} // namespace selvor::yaml
