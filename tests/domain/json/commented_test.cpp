/*
 * Reads JSON that carries comments and trailing commas through read_json_with_comments, then
 * checks the values, the comments kept beside them, their positions and the error texts. Comments
 * outside the top value belong to the document, while those inside hang on the value they stand
 * next to. The last test sends the tree back through json_text_with_comments and expects the
 * source text again.
 */
#include "domain/json/reader.h"
#include "domain/json/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace selvor {
namespace {

// A value may have no notes at all. Handing out one shared empty object then lets an expectation
// fail by comparison instead of dereferencing null, and being static it outlives the returned
// reference.
const JsonNotes &notes(const JsonValue &v) {
  static const JsonNotes none;
  return v.notes() ? *v.notes() : none;
}

TEST(JsonWithComments, ReadsCommentsAndTrailingCommas) {
  auto doc = read_json_with_comments(R"(// top
[
  /* first */ {"a": 1, "b": [true, null,],}, // after first
  "x\u00e9\n",
]
// end
)");
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->comments_before, std::vector<std::string>{"// top"});
  EXPECT_EQ(doc->comments_after, std::vector<std::string>{"// end"});
  ASSERT_EQ(doc->value.items().size(), 2u);
  const JsonValue &first = doc->value.items()[0];
  EXPECT_EQ(notes(first).comments_before, std::vector<std::string>{"/* first */"});
  EXPECT_EQ(notes(first).comment_after, "// after first");
  ASSERT_EQ(first.members().size(), 2u);
  // The comma after null adds no third item, just as the one after the inner array adds no third
  // member.
  EXPECT_EQ(first.members()[1].value.items().size(), 2u);
  EXPECT_EQ(doc->value.items()[1].text(), "x\xC3\xA9\n");
  JsonWriter compact(JsonLayout::compact);
  compact.value(doc->value);
  EXPECT_EQ(compact.text(), R"([{"a":1,"b":[true,null]},"xé\n"])");
}

TEST(JsonWithComments, ValuesKnowWhereTheyStart) {
  auto doc = read_json_with_comments("[\n  1,\n  {\"name\": \"x\"}\n]");
  ASSERT_TRUE(doc) << doc.error().text();
  // Lines and columns both count from 1: the brace on the third line follows two spaces, so it
  // stands at column 3.
  EXPECT_EQ(notes(doc->value).position, (TextPosition{1, 1}));
  EXPECT_EQ(notes(doc->value.items()[0]).position, (TextPosition{2, 3}));
  const JsonValue &object = doc->value.items()[1];
  EXPECT_EQ(notes(object).position, (TextPosition{3, 3}));
  // A member's value is placed at its name.
  EXPECT_EQ(notes(object.members()[0].value).position, (TextPosition{3, 4}));
}

TEST(JsonWithComments, ErrorsAreTheReadersWithLineAndColumn) {
  struct Case {
    std::string text;
    std::string message;
  };
  // An error's column is that of the last byte read, and 0 when the line has given none, as after
  // the line feed that ends a lone comment. An empty message marks a text that must read: 127
  // nested arrays pass, while 128 fail at the bracket that goes one too deep.
  const Case cases[] = {
      {"// only a comment\n", "EOF while parsing a value at line 2 column 0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,\n 2", "EOF while parsing a list at line 2 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[,]", "expected value at line 1 column 2"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{a: 1}", "key must be a string at line 1 column 2"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"[\"a\\x\"]", "invalid escape at line 1 column 5"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[/* open", "EOF while parsing a block comment at line 1 column 8"},
      {"[\"\xC3\"]", "invalid unicode code point at line 1 column 3"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {std::string(127, '[') + std::string(127, ']'), ""},
      {std::string(128, '[') + std::string(128, ']'),
       "recursion limit exceeded at line 1 column 128"},
  };
  for (const Case &c : cases) {
    auto doc = read_json_with_comments(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(doc) << c.text;
      continue;
    }
    ASSERT_FALSE(doc) << c.text;
    EXPECT_EQ(doc.error().text(), c.message) << c.text;
  }
}

TEST(JsonWithComments, WrittenBackWithCommentsInPlace) {
  const std::string text =
      "[\n  {\n    // why\n    \"a\": \"b\", // note\n    \"c\": {}\n  },\n  []\n  /* last */\n]";
  auto doc = read_json_with_comments(text);
  ASSERT_TRUE(doc) << doc.error().text();
  // The comparison is byte for byte, so the source has to use the writer's own layout: two spaces
  // a level, an empty object or array closed on its line, and the last comment on a line before
  // the bracket.
  EXPECT_EQ(json_text_with_comments(doc->value), text);
}

} // namespace
} // namespace selvor
