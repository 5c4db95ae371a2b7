#include "keymap/lenient_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = selvor::keymap_json;

TEST(LenientJson, ReadsCommentsAndTrailingCommas) {
  auto doc = json::parse(R"(// top
[
  /* first */ {"a": 1, "b": [true, null,],}, // after first
  "x\u00e9\n",
]
// end
)");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->comments_before, std::vector<std::string>{"// top"});
  EXPECT_EQ(doc->comments_after, std::vector<std::string>{"// end"});
  ASSERT_EQ(doc->value.items.size(), 2u);
  const json::Node &first = doc->value.items[0];
  EXPECT_EQ(first.comments_before, std::vector<std::string>{"/* first */"});
  EXPECT_EQ(first.comment_after, "// after first");
  ASSERT_EQ(first.members.size(), 2u);
  EXPECT_EQ(first.members[1].value.items.size(), 2u);
  EXPECT_EQ(doc->value.items[1].text, "x\xC3\xA9\n");
  EXPECT_EQ(json::to_compact(doc->value), R"([{"a":1,"b":[true,null]},"xé\n"])");
}

TEST(LenientJson, ErrorsNameLineAndColumn) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"// only a comment\n", "unexpected end of input at line 2 column 1"},
      {"", "unexpected end of input at line 1 column 1"},
      {"[1,\n 2", "unexpected end of input at line 2 column 3"},
      {"[1 2]", "expected ',' or ']' at line 1 column 4"},
      {"[,]", "expected value at line 1 column 2"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"{\"a\" 1}", "expected ':' at line 1 column 6"},
      {"{a: 1}", "expected a member name in double quotes at line 1 column 2"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"[\"a\\x\"]", "invalid escape in a string at line 1 column 5"},
      {"[01]", "expected ',' or ']' at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[tru]", "expected value at line 1 column 2"},
      {"[/* open", "unterminated comment at line 1 column 9"},
      {"[\"\xC3\"]", "invalid UTF-8 at line 1 column 3"},
      {std::string(128, '[') + std::string(128, ']'), ""},
      {std::string(129, '[') + std::string(129, ']'),
       "nesting deeper than 128 levels at line 1 column 129"},
  };
  for (const Case &c : cases) {
    auto doc = json::parse(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(doc) << c.text;
      continue;
    }
    ASSERT_FALSE(doc) << c.text;
    EXPECT_EQ(doc.error(), c.message) << c.text;
  }
}

TEST(LenientJson, PrettyFormKeepsCommentsInPlace) {
  auto doc = json::parse(
      "[\n  {\n    // why\n    \"a\": \"b\", // note\n    \"c\": {}\n  },\n  []\n  /* last */\n]");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(json::to_pretty(doc->value), "[\n"
                                         "  {\n"
                                         "    // why\n"
                                         "    \"a\": \"b\", // note\n"
                                         "    \"c\": {}\n"
                                         "  },\n"
                                         "  []\n"
                                         "  /* last */\n"
                                         "]");
}

} // namespace
