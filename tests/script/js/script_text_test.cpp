// The script library's typeof, JSON path, pattern and document functions, and a few JavaScript
// built-ins, in a native script.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

TEST(ScriptText, PathsPatternsAndTypes) {
  const struct {
    const char *code;
    const char *line;
  } rows[] = {
      // A leading "$" and "." are optional; a missing step gives unit, a JSON null null.
      {R"js(let v = #{ "store": #{ "book": [#{ "t": "A" }, 2] } };
print(to_json([json_path(v, "$.store.book[0]"), json_path(v, ".store.book[0]"),
  json_path(v, "store.book[0]"), json_path(v, "store['book'][1]")]));)js",
       R"js([{"t":"A"},{"t":"A"},{"t":"A"},2])js"},
      {R"js(let v = #{ "a": [1], "n": parse_json("null") };
print(to_json([json_path(v, "$.a[3]"), json_path(v, "b.c"), json_path(v, "a.x"),
  json_path(v, "n"), json_path(5, "a")]));)js",
       "[null,null,null,null,null]"},
      {R"js(print(type_of(json_path(#{ "n": parse_json("null") }, "n")));
print(to_json([json_path(#{ "a": [1, 2, 3] }, "a[-1]"), json_path(#{ "a": [1] }, "a[-2]")]));)js",
       "null\n[3,null]"},
      // Patterns: Unicode-aware, groups by number or name, a bad pattern is no match.
      {R"js(print(to_json([matches("ab12", "[0-9]+$"), matches("ab", "^b"), matches("x", "(")]));)js",
       "[true,false,false]"},
      {R"js(print(to_json([regex_find("tel 555-1234 or 555-9", "\\d+-\\d+"),
  regex_find("abc", "z"), regex_find("abc", "(")]));)js",
       R"js(["555-1234",null,null])js"},
      {R"js(print(regex_replace("a1b2", "[0-9]", "#")); print(regex_replace("x(", "(", "-"));
print(regex_replace("2024-05", "(?<y>\\d+)-(\\d+)", "$2/${y}"));
  print(regex_replace("Ünïcode", "\\w+", "<$0>"));)js",
       "a#b#\nx(\n05/2024\n<Ünïcode>"},
      {R"js(print(to_json([typeof(1), typeof(1.5), typeof("s"), typeof([]), typeof(#{}),
  typeof(()), typeof(true), typeof(|| 1)]));)js",
       R"js(["number","number","string","array","object","undefined","boolean","function"])js"},
  };
  for (const auto &row : rows) {
    const ScriptRun run =
        run_script(row.code, ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
    EXPECT_EQ(first_error(run), "") << row.code;
    std::string joined;
    for (const std::string &line : run.result.console_lines)
      joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(joined, row.line) << row.code;
  }
}

// A runaway pattern stops at the match bound instead of hanging the script.
TEST(ScriptText, ARunawayPatternIsNoMatch) {
  const ScriptRun run = run_script(
      R"js(let s = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!";
print(matches(s, "^(a+)+$")); print(regex_replace(s, "^(a+)+$", "x") == s);)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"false", "true"}));
}

// A document is read whole or refused (xml_to_json of one text answers an empty map instead),
// and written back without losing digits.
TEST(ScriptText, DocumentsAreReadWholeAndWrittenExactly) {
  const ScriptRun run = run_script(
      R"js(print(to_json(9007199254740993)); print(to_json(#{ "id": -9223372036854775807 }));
print(to_json(parse_json("[9007199254740993]")));
try { xml_to_json("<a><b></a>", #{}); print("read"); } catch (e) { print(e); }
print(to_json(xml_to_json("<a>1</a>")));
print(to_json(xml_to_json("<a><b></a>"))); print(to_json(xml_to_json("<a>")));)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"9007199254740993", R"({"id":-9223372036854775807})",
                                      "[9007199254740993]",
                                      "Error: Unexpected close tag\nLine: 0\nColumn: 0\nChar: a",
                                      R"({"a":"1"})", "{}", "{}"}));
  // The old sandbox's xml2Json answers undefined for text that is no XML, as newman does.
  const ScriptRun legacy = run_script(
      R"js(console.log(typeof xml2Json("<a><b></a>"), JSON.stringify(xml2Json("<a>1</a>")));)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(first_error(legacy), "");
  ASSERT_FALSE(legacy.result.console_lines.empty());
  EXPECT_EQ(legacy.result.console_lines.back(), R"(undefined {"a":"1"})");
}

// The JavaScript built-ins, handed what a translation never hands them: a function value that
// only names a function, a huge length.
TEST(JsBuiltins, ANamedCallbackGetsWhatItTakes) {
  // The arity says three; cb takes one, so it is called with the item alone.
  const ScriptRun run = run_script(
      R"js(fn cb(x) { print("got " + x); }
fn big(x) { x > 2 }
js_array_for_each([1, 2], Fn("cb"), 3);
print(js_array_find_index([1, 5], Fn("big"), 3));
print(js_array_every([3, 4], Fn("big"), 3));)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{"got 1", "got 2", "1", "true"}));
}

TEST(JsBuiltins, PaddingStopsAtOneHundredThousandUnits) {
  const ScriptRun run = run_script(
      R"js(print(js_string_pad_start("a", 200000, ()).len());
print(js_string_pad_start("a", 1.0 / 0.0, "xy").len());
print(js_string_pad_start("a", 100000, ()).len());
print(js_string_pad_start(js_string_repeat("b", 100001), 200000, ()).len());)js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"100000", "100000", "100000", "100001"}));
}

// Where JavaScript's own answer is kept: an empty search with replaceAll goes between every
// character, and a text that is no pattern throws.
TEST(JsBuiltins, EmptySearchesAndBadPatternsAnswerAsJavaScriptDoes) {
  const ScriptRun run = run_script(
      R"js(print(js_replace("abc", "", "X", false)); print(js_replace("abc", "", "X", true));
print(js_replace("abc", "b", "[$&]", false));
try { js_string_match_or_null("ab", "(", ""); print("matched"); } catch (e) { print(e); })js",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(run), "");
  ASSERT_EQ(run.result.console_lines.size(), 4u);
  EXPECT_EQ(run.result.console_lines[0], "Xabc");
  EXPECT_EQ(run.result.console_lines[1], "XaXbXcX");
  EXPECT_EQ(run.result.console_lines[2], "a[b]c");
  EXPECT_TRUE(run.result.console_lines[3].starts_with("SyntaxError: Invalid regular expression"))
      << run.result.console_lines[3];
}

} // namespace
