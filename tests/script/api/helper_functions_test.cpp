// The script API's helpers as a script sees them: digests against published vectors, hex,
// form and URL coding, URL parts, and header rows of req/res-shaped maps.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;

// Each expression's value as JSON, one line each.
std::vector<std::string> values(const std::vector<std::string> &expressions) {
  std::string code;
  for (const auto &e : expressions)
    code += "log(to_json(" + e + "));\n";
  const auto run = run_script(code, ScriptKind::tests);
  EXPECT_EQ(first_error(run), "") << code;
  return run.result.console_lines;
}

void expect_values(const std::vector<std::pair<std::string, std::string>> &cases) {
  std::vector<std::string> expressions, expected;
  for (const auto &[e, v] : cases) {
    expressions.push_back(e);
    expected.push_back(v);
  }
  const auto got = values(expressions);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], expected[i]) << expressions[i];
}

TEST(HelperFunctions, DigestsAndHex) {
  expect_values({
      {R"(md5(""))", R"("d41d8cd98f00b204e9800998ecf8427e")"},
      {R"(sha1("abc"))", R"("a9993e364706816aba3e25717850c26c9cd0d89d")"},
      {R"(sha256("abc"))", R"("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")"},
      {R"(sha512("").len())", "128"},
      // RFC 4231 case 2
      {R"(hmac_sha256("Jefe", "what do ya want for nothing?"))",
       R"("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843")"},
      {R"(hmac_sha1("key", "The quick brown fox jumps over the lazy dog"))",
       R"("de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9")"},
      {R"(hmac_sha512("", "").len())", "128"},
      {R"(hex_encode("abc"))", R"("616263")"},
      {R"(hex_decode(" 616263 "))", R"("abc")"},
      {R"(hex_decode("61zz62"))", R"("ab")"},
      {R"(hex_decode("616"))", R"("a")"},
      {R"(hex_decode("ff"))", "\"\xEF\xBF\xBD\""},
      // RFC 7636 appendix B
      {R"(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"))",
       R"("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM")"},
  });
}

// Standard base64 of UTF-8 text, for a Basic credential with any password; JavaScript's
// btoa and atob keep their reading in translated scripts.
TEST(HelperFunctions, Base64OfUtf8Text) {
  expect_values({
      {R"(base64_encode("user:p\u20acss"))", R"("dXNlcjpw4oKsc3M=")"},
      {R"(base64_encode(""))", R"("")"},
      {R"(base64_decode("cMOkc3N3w7ZyZA=="))", "\"p\xC3\xA4ssw\xC3\xB6rd\""},
      {R"(base64_decode("  YWI=\n"))", R"("ab")"},
      {R"(base64_decode("YWI"))", R"("")"},
      {R"(base64_decode("YWJ="))", R"("")"},
      {R"(base64_decode("/w=="))", "\"\xEF\xBF\xBD\""},
  });
  const auto run = run_script(R"(console.log(btoa("\u00e9"), atob("6Q==") === "\u00e9");
try { btoa("\u20ac"); } catch (e) { console.log(e.name); })",
                              ScriptKind::tests, nullptr, {}, selvor::ScriptSyntax::postman);
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"6Q== true", "InvalidCharacterError"}));
}

TEST(HelperFunctions, FormAndUrlCoding) {
  expect_values({
      {"url_encode(\"a b&c/\xC3\xA9\")", R"("a+b%26c%2F%C3%A9")"},
      {R"(url_decode("a+b%26c"))", R"("a b&c")"},
      {R"(url_decode("a&b"))", R"("a")"},
      {R"(url_decode("x=1%zz"))", R"("x=1%zz")"},
      {R"(form_encode(#{x: 1, tags: ["a", "b"]}))", R"("x=1&tags=a&tags=b")"},
      {R"(form_encode(#{}))", R"("")"},
      // A repeated name collects its values in order, as form_encode writes a list.
      {R"(form_decode("?x=1&tags=a&&tags=b&name"))", R"({"x":"1","tags":["a","b"],"name":""})"},
      {R"(form_decode(" ?a=1&b=x+y&&a=3&c&a=\n"))", R"({"a":["1","3",""],"b":"x y","c":""})"},
      {R"(url_param("https://app.test/cb#access_token=t%201&state=s", "access_token"))",
       R"("t 1")"},
      {R"(url_param("https://app.test/cb?code=c#code=d", "code"))", R"("c")"},
      {R"(url_param("/relative?x=1", "x"))", R"("1")"},
      {R"(url_param("https://app.test/", "missing"))", R"("")"},
  });
}

TEST(HelperFunctions, UrlParts) {
  expect_values({
      {R"(url_parts("https://User:Pw@EXAMPLE.com:8443/a/../b?x=1#top"))",
       R"({"href":"https://User:Pw@example.com:8443/b?x=1#top","origin":"https://example.com:8443",)"
       R"("protocol":"https:","host":"example.com:8443","hostname":"example.com","port":"8443",)"
       R"("username":"User","password":"Pw","pathname":"/b","path":"/b","search":"?x=1",)"
       R"("query":"x=1","hash":"#top"})"},
      {R"(url_parts("http://h.test:80").port)", R"("")"},
      {R"(url_parts("http://h.test:80").host)", R"("h.test")"},
      {R"(url_parts("http://h.test:80").pathname)", R"("/")"},
      {R"(url_parts("http://h.test/?").search)", R"("?")"},
      {R"(url_parts("http://h.test/#").hash)", R"("#")"},
      {R"(url_parts("http://[::1]:3000/").host)", R"("[::1]:3000")"},
      {R"(url_parts("/only/a/path"))", "{}"},
      {R"(url_parts_with_base("../c", "https://h.test/a/b/").pathname)", R"("/a/c")"},
      {R"(url_parts_with_base("../c", "not a base"))", "{}"},
      {R"(url_parts_with_base("https://o.test/x", "not a base").host)", R"("o.test")"},
      {R"(url_param("http://h.test/p#code=abc&state=1", "code"))", R"("abc")"},
      {R"(url_param("http://h.test/p?q=a+b%21", "q"))", R"("a b!")"},
      {R"(url_param("x?a=1#b=2", "b"))", R"("2")"},
      // A text with no "?" is no URL with a query.
      {R"(url_param("a=1&b=2", "b"))", R"("")"},
      {R"(url_param("a=1&b=2", "c"))", R"("")"},
      // strftime in UTC, with the fraction forms; nothing for a date out of range.
      {R"(format_date(0, "%Y-%m-%d %H:%M:%S%.3f %Z %z %a %b %j %% %q"))",
       R"("1970-01-01 00:00:00.000 UTC +0000 Thu Jan 001 % %q")"},
      {R"(format_date(1500, "%T%.f|") + format_date(2000, "%F %I %p%.f"))",
       R"("00:00:01.5|1970-01-01 12 AM")"},
      {R"(format_date(-9223372036854775807 - 1, "%Y"))", R"("")"},
  });
}

TEST(HelperFunctions, HeaderRows) {
  const std::string both =
      R"(#{headerRows: [#{key: "Content-Type", value: "a"}, "plain", #{key: "X", value: 1}], headers: #{"content-type": 5}})";
  const std::string from_map = R"(#{headerRows: "no", headers: #{A: 1, B: 2}})";
  expect_values({
      {"header_rows(" + from_map + ")", R"([{"key":"A","value":1},{"key":"B","value":2}])"},
      {"header_has(" + both + ", \"content-type\")", "true"},
      {R"(header_has(#{headerRows: [#{key: "A "}]}, "a"))", "false"},
      {"header_one(" + both + ", \"x\")", R"({"key":"X","value":1})"},
      {"header_index_of(" + both + ", #{key: \"x\"})", "2"},
      {"header_index_of(" + both + ", \"nope\")", "-1"},
      {"header_to_string(" + both + ")", R"("Content-Type: a\nX: 1\n")"},
      {"header(" + both + ", \"CONTENT-TYPE\")", R"("5")"},
      {R"(header(#{}, "a"))", R"("")"},
      {R"(response_header(#{headerRows: [#{key: "Set-Cookie", value: "a"}, #{key: "Set-Cookie", value: "b"}]}, "Set-Cookie"))",
       R"("b")"},
      {R"(response_header(#{headerRows: [#{key: "Set-Cookie", value: "a"}]}, "set-cookie"))", ""},
      // A row without a key is named by the empty text; a row that is no map is passed over.
      {R"(response_header(#{headerRows: [#{value: "k"}, "plain", #{key: "A", value: "a"}]}, ""))",
       R"("k")"},
      {R"(response_header(#{headerRows: [#{value: "k"}], headers: #{"": "h"}}, ""))", R"("k")"},
      {R"(header_has(#{headerRows: [#{value: "k"}]}, ""))", "true"},
      {"header_reduce(#{}, |acc, row, i| acc + 1, 7)", "7"},
      {"header_map(" + from_map + ", |row, i| row.key + i)", R"(["A0","B1"])"},
  });
}

// The callback sees every row before anything is kept; its error stops the calls.
TEST(HelperFunctions, HeaderCallbacksSeeEveryRow) {
  const auto run = run_script(R"(
let rows = #{headerRows: [#{key: "A"}, #{key: "B"}, #{key: "C"}]};
let calls = [];
let first = header_find(rows, |row, i| { calls.push(i); true });
log(to_json([first.key, calls]));
let seen = [];
header_filter(rows, |row, i| { seen.push(row.key); if i == 1 { throw "stop at B"; } true });
)",
                              ScriptKind::tests);
  EXPECT_EQ(run.result.console_lines, std::vector<std::string>{R"(["A",[0,1,2]])"});
  EXPECT_NE(first_error(run).find("stop at B"), std::string::npos) << first_error(run);
}

// A named function is called as callbacks are everywhere: with as many of the row and its
// position as it takes.
TEST(HelperFunctions, HeaderCallbacksMayBeNamedFunctions) {
  const auto run = run_script(R"(
fn key_of(row) { row.key }
fn is_b(row) { row.key == "B" }
fn note(row) { log(row.key); }
let rows = #{headerRows: [#{key: "A"}, #{key: "B"}]};
log(to_json(header_map(rows, Fn("key_of"))));
log(to_json(header_filter(rows, Fn("is_b"))));
log(to_json(header_find(rows, Fn("is_b"))));
header_each(rows, Fn("note"));
)",
                              ScriptKind::tests);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, (std::vector<std::string>{R"(["A","B"])", R"([{"key":"B"}])",
                                                                R"({"key":"B"})", "A", "B"}));
}

TEST(HelperFunctions, ListsMapsAndDurations) {
  expect_values({
      {R"(pick(#{a: 1, "2": 2, c: 3}, ["c", 2]))", R"({"2":2,"c":3})"},
      {R"(omit(#{a: 1, b: 2}, ["a"]))", R"({"b":2})"},
      {R"(uniq([1, "1", 2, 1]))", "[1,2]"},
      {R"(flatten([1, [2, [3]], []]))", "[1,2,[3]]"},
      {"chunk([1, 2, 3, 4, 5], 2)", "[[1,2],[3,4],[5]]"},
      {"chunk([1, 2], 0)", "[[1],[2]]"},
      {"chunk([], 3)", "[]"},
      {R"(merge(#{a: 1, b: #{x: 1}}, #{b: #{y: 2}, c: 3}))", R"({"a":1,"b":{"y":2},"c":3})"},
      // has and get look into a list as into a map; a Set still answers for its members.
      {R"(has([1, [2]], "[1][0]"))", "true"},
      {R"(has([1], "[3]"))", "false"},
      {R"(get([1, [2]], "[1][0]", 0))", "2"},
      // A JSON path from the root reads as the path after it.
      {R"(get(#{a: #{b: 1}}, "$.a.b", 0))", "1"},
      {R"(get(#{a: 1}, "$a", 0))", "1"},
      {R"(get(#{a: 1}, ".a", 0))", "1"},
      {R"(get(#{a: 1}, "$..", 0))", R"({"a":1})"},
      {R"(has(#{a: 1}, "a"))", "true"},
      {R"(js_set_from(["a"]).has("a"))", "true"},
      {R"(add_duration(0, "-2h"))", "-7200000"},
      {R"(add_duration(5, ""))", "5"},
      {R"(add_duration(5, "-"))", "5"},
      {R"(add_duration(0, " 1500S "))", "1500"},
      {R"(add_duration(0, "30x"))", "30000"},
      {R"(add_duration(0, "30"))", "3000"},
      {R"(add_duration(0, "1d"))", "86400000"},
  });
}

// Dates from parts in UTC, the month and weekday names, the POSIX conversions of format_date
// (as GNU date writes them in the C locale) and a first argument of moment_from_format that is
// no text.
TEST(HelperFunctions, DatePartsNamesAndConversions) {
  expect_values({
      {"moment_iso(moment_utc_parts([2024, 1, 29]))", R"("2024-02-29T00:00:00.000Z")"},
      {"moment_is_valid(moment_utc_parts([2023, 1, 29]))", "false"},
      {"moment_is_valid(moment_utc_parts([2024, 12]))", "false"},
      {"moment_is_valid(moment_utc_parts([2024, 0, 1, 24]))", "false"},
      {"moment_iso(moment_utc_parts([2024, 0, 1, 0, 0, 0, 1500]))",
       R"("2024-01-01T00:00:01.500Z")"},
      {R"(moment_iso(moment_utc_parts(["2024", " 1 ", 2.9, "x"])))",
       R"("2024-02-02T00:00:00.000Z")"},
      {"moment_utc_parts([])", "0"},
      {R"(moment_start_of(1714557600123, "\"Month\""))", "1714521600000"},
      {R"(moment_end_of(1714557600123, "\"day\""))", "1714607999999"},
      {R"(moment_names("quarters", ()).len())", "12"},
      {R"(moment_names("quarters", 0))", R"("Jan")"},
      {R"(moment_names("weekdaysShort", 2))", R"("Tue")"},
      {R"(type_of(moment_names("months", 1.0)))", R"x("()")x"},
      {R"(moment_names("months", "MMM").len())", "12"},
      {R"(format_date(1714557600000, "%C|%e|%V|%U|%W|%G|%g|%y|%u|%w"))",
       R"("20| 1|18|17|18|2024|24|24|3|3")"},
      {R"(format_date(1714557600000, "%c|%x|%X|%r"))",
       R"("Wed May  1 10:00:00 2024|05/01/24|10:00:00|10:00:00 AM")"},
      {R"(format_date(1704067200000, "%U %W %V %G"))", R"("00 01 01 2024")"},
      {R"(moment_is_valid(moment_from_format(js_null(), "YYYY")))", "false"},
      {R"(moment_from_format(1.9, "YYYY"))", "1"},
      {R"(moment_iso(moment_from_format([2024, 0, 2], "YYYY")))", R"("2024-01-02T00:00:00.000Z")"},
      // Date.UTC as node gives it: no year is NaN, and so is a time past the Date's range.
      {"js_str(js_date_utc([]))", R"("NaN")"},
      {"js_date_utc([2024, 1, 30])", "1709251200000"},
      {"js_date_utc([99])", "915148800000"},
      {"js_date_utc([275760, 8, 13])", "8640000000000000"},
      {"js_str(js_date_utc([275760, 8, 13, 0, 0, 0, 1]))", R"("NaN")"},
      {R"(js_str(js_date_utc(["1e300"])))", R"("NaN")"},
      {"js_str(js_date_utc([2024, 1e9]))", R"("NaN")"},
      // Amounts far past the calendar give the invalid date; small ones still move the date.
      {R"(moment_is_valid(moment_component(0, "date", "1e300")))", "false"},
      {R"(moment_is_valid(moment_component(1700000000000, "millisecond", "-9e17")))", "false"},
      {R"(moment_is_valid(moment_add(0, "1e300", "days", 1)))", "false"},
      {R"(moment_is_valid(moment_add(0, "-1e300", "weeks", 1)))", "false"},
      {R"(moment_is_valid(moment_add(1700000000000, "1e300", "ms", 1)))", "false"},
      {R"(moment_component(0, "date", 3))", "172800000"},
      {R"(moment_add(0, 2, "hours", -1))", "-7200000"},
      // The last year of the calendar ends where it is; absolute times read 15 or 18 digits.
      {R"(moment_end_of(8639999999999999, "year"))", "8639999999999999"},
      {R"(moment_end_of(8639977881600000, "day"))", "8639977967999999"},
      {R"(moment_from_format("99999999999999999999", "x") == 999999999999999999)", "true"},
      {R"(moment_from_format("1700000000123456", "X"))", "170000000012345000"},
      {R"(js_str(moment_diff(8639999999999999, -8639999999999999, "years", true)))", R"("NaN")"},
      {R"(moment_diff(1709251200000, 1704067200000, "months", ()))", "2"},
      {"moment_is_valid(moment_from([275760, 8, 13, 0, 0, 0, 1e300]))", "false"},
      {"moment_iso(moment_from([2024, 1, 29, 0, 0, 0, 1500]))", R"("2024-02-29T00:00:01.500Z")"},
      // Only a format not given takes the default text, a local moment's (+00:00); an empty one
      // formats to nothing.
      {R"(moment_format(1704450600000, ()))", R"("2024-01-05T10:30:00+00:00")"},
      {R"(moment_format(1704450600000, ""))", R"("")"},
      // A month or day of one digit, and white space of any kind around the text, as moment
      // and Date read them; with a "T" after a short field neither reads the text.
      {R"(moment_from("2024-1-5"))", "1704412800000"},
      {R"(moment_from("2024-01-5 10:30"))", "1704450600000"},
      {R"(moment_from("2024-1"))", "1704067200000"},
      {R"(moment_from("\u00a02024-01-05\u3000"))", "1704412800000"},
      {R"(moment_is_valid(moment_from("2024-1-5T10:30:00Z")))", "false"},
  });
}

TEST(HelperFunctions, RandomTexts) {
  const auto got =
      values({"random_string(0).len()", "random_string(500).len()", "nanoid_id(()).len()",
              "nanoid_id(0)", "nanoid_id(-3)", "nanoid_id(10.9).len()"});
  EXPECT_EQ(got, (std::vector<std::string>{"1", "128", "21", "\"\"", "\"\"", "10"}));
  const auto text = values({"random_string(128)"});
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(
      text[0].find_first_not_of("\"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
      std::string::npos);
}

} // namespace
