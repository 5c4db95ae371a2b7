/*
 * Pins down what parse_json accepts, the exact error text it gives otherwise, and what JsonWriter
 * puts out. The error tables run through parse_error, which turns a result into one string, in
 * strict or relaxed syntax. The writer is driven by hand, call by call, and also fed whole parsed
 * values, whose output has to match the source or read back.
 */
#include "domain/json/reader.h"
#include "domain/json/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace selvor {
namespace {

// Folds both outcomes into one string, "ok" or the error with its position, so that a table needs
// a single column for passing and failing texts.
std::string parse_error(std::string_view text, JsonSyntax syntax = JsonSyntax::strict) {
  auto value = parse_json(text, syntax);
  return value ? "ok" : value.error().text();
}

TEST(JsonSyntaxErrors, EachBrokenTextGivesItsMessageAndPosition) {
  struct Case {
    const char *text;
    const char *error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\": 1 \"b\": 2}", "expected `,` or `}` at line 1 column 9"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"@", "expected value at line 1 column 1"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\u12", "unexpected end of hex escape at line 1 column 5"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                    "column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 2"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"// c\n1", "expected value at line 1 column 1"},
      {"[\n  1,\n  x]", "expected value at line 3 column 3"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

// Strict texts nest 128 levels of arrays and objects, hand-edited relaxed ones 127.
TEST(JsonSyntaxErrors, NestingIsLimited) {
  // Builds n arrays inside one another: nested(2) is [[]].
  auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_EQ(parse_error(nested(128)), "ok");
  EXPECT_EQ(parse_error(nested(129)), "recursion limit exceeded at line 1 column 129");
  // An object uses up a level like an array, so one object around 127 arrays makes exactly 128.
  EXPECT_EQ(parse_error("{\"a\":" + nested(127) + "}"), "ok");
  // The five bytes before the arrays shift the column: the 128th bracket, which opens level 129,
  // stands at 5 + 128 = 133.
  EXPECT_EQ(parse_error("{\"a\":" + nested(128) + "}"),
            "recursion limit exceeded at line 1 column 133");
  EXPECT_EQ(parse_error(nested(127), JsonSyntax::relaxed), "ok");
  EXPECT_EQ(parse_error(nested(128), JsonSyntax::relaxed),
            "recursion limit exceeded at line 1 column 128");
  // Far past the limit: refused, never a crash.
  EXPECT_EQ(parse_error(std::string(100000, '{')), "key must be a string at line 1 column 2");
  // The position is the same as for 129 brackets, which shows that reading stops at the limit
  // however much text follows.
  EXPECT_EQ(parse_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonValues, StringsAndNumbersDecode) {
  auto value = parse_json(
      R"(["a\"\\\/\b\f\n\r\t", "\u00e9\ud83d\ude00", 1.5e3, -0, 18446744073709551616, "é"])");
  ASSERT_TRUE(value) << value.error().text();
  const auto &items = value->items();
  EXPECT_EQ(items[0].text(), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(items[1].text(), "\xc3\xa9\xf0\x9f\x98\x80");
  // A number keeps its spelling as text and is not turned into 1500.
  EXPECT_EQ(items[2].text(), "1.5e3");
  // This is 2 to the power 64, one more than an unsigned 64-bit integer holds, and it still reads
  // as a number.
  EXPECT_EQ(items[4].type(), JsonValue::Type::number);
  EXPECT_EQ(items[5].text(), "é");
}

TEST(RelaxedJson, CommentsAndOneTrailingComma) {
  struct Case {
    const char *text;
    const char *result;
  };
  const Case cases[] = {
      {"[1, 2] // last line without a line feed", "ok"},
      {"[1, 2,]", "ok"},
      {"{\"a\": 1 /* note */ , }", "ok"},
      {"/**/ {\"a\": \"//not a comment\"}", "ok"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"[,]", "expected value at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"[1, 2,,]", "expected value at line 1 column 7"},
      {"[1] /* open", "EOF while parsing a block comment at line 1 column 11"},
      {"[1 / 2]", "expected `/` or `*` after `/` at line 1 column 5"},
      {"/*/ [1]", "EOF while parsing a block comment at line 1 column 7"},
      {"{} // x\n {}", "trailing characters at line 2 column 2"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse_error(c.text, JsonSyntax::relaxed), c.result) << c.text;
}

TEST(JsonWriterLayout, PrettyAndCompact) {
  // The same calls run for both layouts, so the two expected texts may differ in white space
  // alone.
  auto write = [](JsonLayout layout) {
    JsonWriter w(layout);
    w.begin_object();
    w.key("a");
    w.number(std::uint64_t{1});
    w.key("list");
    w.begin_array();
    w.string("x\n\x01\"/é");
    w.boolean(false);
    w.null();
    w.end_array();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("obj");
    w.begin_object();
    w.end_object();
    w.key("f");
    // A whole float keeps a decimal part, 280.0, and 0.1f comes out as 0.1, without the digits a
    // conversion to double would bring in.
    w.number(280.0f);
    w.key("g");
    w.number(0.1f);
    w.end_object();
    return w.take();
  };
  EXPECT_EQ(write(JsonLayout::compact),
            R"({"a":1,"list":["x\n\u0001\"/é",false,null],"empty":[],"obj":{},"f":280.0,"g":0.1})");
  EXPECT_EQ(write(JsonLayout::pretty), R"({
  "a": 1,
  "list": [
    "x\n\u0001\"/é",
    false,
    null
  ],
  "empty": [],
  "obj": {},
  "f": 280.0,
  "g": 0.1
})");
}

// JSON has no spelling for infinity or NaN, so null takes their place and the array keeps its four
// items. The expected line feeds also show that a writer made without a layout is a pretty one.
TEST(JsonWriterLayout, FloatsThatAreNotFiniteAreNull) {
  JsonWriter w;
  w.begin_array();
  w.number(std::numeric_limits<float>::infinity());
  w.number(std::numeric_limits<float>::quiet_NaN());
  w.number(-3.0f);
  w.number(320.5f);
  w.end_array();
  EXPECT_EQ(w.text(), "[\n  null,\n  null,\n  -3.0,\n  320.5\n]");
}

TEST(JsonValues, WrittenBackTheSame) {
  // The repeated key b, the order of the members and the last zero of 2.50 would each be lost if
  // the value went through a sorted map or a double.
  const char *text = R"({"b":[1,2.50,{"x":null}],"a":"t","b":true})";
  auto value = parse_json(text);
  ASSERT_TRUE(value);
  JsonWriter w(JsonLayout::compact);
  w.value(*value);
  EXPECT_EQ(w.text(), text);
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

TEST(JsonWriterLayout, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters) {
  JsonWriter w(JsonLayout::compact);
  // The literal is split because b is a hex digit and would otherwise be taken into the \xff
  // escape. The stray ff gives one replacement character. The cut-off sequence e2 82 gives two,
  // one for each byte, while the complete c3 a9 before it stays as it is.
  w.string("a\xff"
           "b\xc3\xa9\xe2\x82");
  EXPECT_EQ(w.text(), "\"a\xef\xbf\xbd"
                      "b\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd\"");
  // What is written always reads back.
  auto back = parse_json(w.text());
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->text(), "a\xef\xbf\xbd"
                          "b\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd");
}

} // namespace
} // namespace selvor
