/*
 * Checks how the text of a curl command is read into a CurlCommand, with tables of commands and
 * the fields expected from them. Line joining is tested by itself; most other tables go through
 * the parse helper, which turns a refusal into a test failure and hands back an empty command so
 * that the remaining rows still run. The table of refusals calls parse_curl_command itself,
 * because there the error is the expected result. Failures print the command text, since the rows
 * of a table share one loop.
 */
#include "domain/import/curl/curl_command.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::curl;

// A backslash with its line break, "\r\n" included, becomes one space, while a bare "\r\n" gives
// two, one per character. Only the backslash next to the break is consumed, so of two the first
// stays. A backslash at the very end has no break to join and is kept.
TEST(CurlCommand, JoinsContinuedLines) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Blanks at both ends are trimmed, including the no-break space (C2 A0) and the ideographic
  // space (E3 80 80). The first of those literals is split because "\xa0" would otherwise take the
  // "c" of "curl" as another hex digit.
  const Case cases[] = {
      {"curl \\\nhttp://a", "curl  http://a"},
      {"curl \\\r\nhttp://a", "curl  http://a"},
      {"curl \\\rx", "curl  x"},
      {"a\\\\\nb", "a\\ b"},
      {"a\r\nb", "a  b"},
      {"end\\", "end\\"},
      // Inside quotes a line break is the value's own; an escaped quote opens nothing.
      {"curl -d 'a\nb' \"c\r\nd\"\ne", "curl -d 'a\nb' \"c\r\nd\" e"},
      {"curl \\'\nx '\n'", "curl \\' x '\n'"},
      {"  \t curl x \n", "curl x"},
      {"\xc2\xa0"
       "curl x\xe3\x80\x80",
       "curl x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(join_continued_lines(c.in), c.out) << c.in;
}

CurlCommand parse(std::string_view text) {
  // ASSERT_TRUE cannot be used here: on failure it returns without a value, which a function
  // returning CurlCommand does not allow.
  auto r = parse_curl_command(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  return r ? *r : CurlCommand{};
}

TEST(CurlCommand, ReadsMethodUrlAndData) {
  struct Case {
    std::string_view text;
    std::string_view method;
    std::string_view url;
    // Unset is not the same as an empty string in the comparison below. Empty data, as in "-d ''",
    // leaves this unset yet still makes the method POST.
    std::optional<std::string> body;
    std::optional<std::string> query;
  };
  // Data turns GET into POST unless -G moves it to the query. Of -X and -I the later one decides,
  // and -X is upper-cased. The first bare word is the URL, even an empty quoted one, but --url
  // replaces it. Touching quoted pieces form one word: a"b"'c' reads as abc. A backslash inside
  // double quotes yields the next character as it is, so \n there gives n, whereas single quotes
  // keep the backslash.
  const Case cases[] = {
      {"curl http://u", "GET", "http://u", {}, {}},
      {"curl -d a=1 -d b=2 http://u", "POST", "http://u", "a=1&b=2", {}},
      {"curl -G -d a=1 -d b=2 http://u", "GET", "http://u", {}, "a=1&b=2"},
      {"curl -X post http://u", "POST", "http://u", {}, {}},
      {"curl -I -X GET http://u", "GET", "http://u", {}, {}},
      {"curl -X GET -I http://u", "HEAD", "http://u", {}, {}},
      {"curl -XPUT --data=x http://u", "PUT", "http://u", "x", {}},
      {"curl -o out.txt http://u", "GET", "http://u", {}, {}},
      {"curl --data-ascii foo http://u", "GET", "foo", {}, {}},
      {"sudo curl http://u", "GET", "http://u", {}, {}},
      {"$ /usr/bin/curl http://u", "GET", "http://u", {}, {}},
      {"curl '' http://u", "GET", "", {}, {}},
      {"curl http://first http://second", "GET", "http://first", {}, {}},
      {"curl http://first --url http://second", "GET", "http://second", {}, {}},
      {"curl -L -k -s --compressed http://u", "GET", "http://u", {}, {}},
      {"curl -d '' http://u", "POST", "http://u", {}, {}},
      {"curl -G -d '' http://u", "GET", "http://u", {}, {}},
      {"curl --data= http://u", "POST", "http://u", {}, {}},
      {"curl \\\n  -d a \\\n  http://u", "POST", "http://u", "a", {}},
      {"curl a\"b\"'c' ", "GET", "abc", {}, {}},
      {"curl \"a\\\"b\\n\"", "GET", "a\"bn", {}, {}},
      {"curl 'a\\b'", "GET", "a\\b", {}, {}},
      {"curl a\\ b", "GET", "a b", {}, {}},
      {"curl -d @body.json http://u", "POST", "http://u", "@body.json", {}},
      {"curl --data-raw @x http://u", "POST", "http://u", "@x", {}},
      // What follows "=" is encoded as curl does: a space as "+", all but letters, digits and
      // "-._~" as "%XX".
      {"curl --data-urlencode 'q=a b&c/é~*' http://u",
       "POST",
       "http://u",
       "q=a+b%26c%2F%C3%A9~%2A",
       {}},
      {"curl --data-urlencode '=a b' http://u", "POST", "http://u", "a+b", {}},
      {"curl --data-urlencode 'a b' http://u", "POST", "http://u", "a+b", {}},
      // curl runs --json values on into one another; other data is joined with "&".
      {"curl --json '{\"a\":' --json '1}' -d x http://u", "POST", "http://u", "{\"a\":1}&x", {}},
      {"curl --json a -d b --json c http://u", "POST", "http://u", "a&b&c", {}},
      {"curl --data-urlencode n@f.txt http://u", "POST", "http://u", "n@f.txt", {}},
      {"curl -G --data-urlencode 'q=x y' http://u", "GET", "http://u", {}, "q=x+y"},
  };
  for (const Case &c : cases) {
    const CurlCommand cmd = parse(c.text);
    EXPECT_EQ(cmd.method, c.method) << c.text;
    EXPECT_EQ(cmd.url, c.url) << c.text;
    EXPECT_EQ(cmd.body, c.body) << c.text;
    EXPECT_EQ(cmd.query, c.query) << c.text;
  }
}

TEST(CurlCommand, ReadsHeadersCookiesAndUsers) {
  using H = std::vector<CurlHeader>;
  struct Case {
    std::string_view text;
    H headers;
  };
  // Repeated -H headers are all kept, but -b, -A, -e and --json replace a header of the same name,
  // matched without regard to case and keeping the spelling already there. Blanks before a value
  // go and those after it stay. "X-Empty;" asks for an empty value, while an entry without a name
  // is dropped. A referer loses its ";auto", and if nothing is left no header is made.
  const Case cases[] = {
      {"curl -H 'X-Empty;' u", H{{"X-Empty", ""}}},
      {"curl -H 'NoColon' u", H{}},
      {"curl -H ' ;' u", H{}},
      {"curl -H ': v' u", H{}},
      {"curl -H 'A:  b ' u", H{{"A", "b "}}},
      {"curl -H 'A: 1' -H 'A: 2' u", H{{"A", "1"}, {"A", "2"}}},
      {"curl -b a=1 -b b=2 u", H{{"Cookie", "b=2"}}},
      {"curl -H 'cookie: x' -b y u", H{{"cookie", "y"}}},
      {"curl -A agent --user-agent=other u", H{{"User-Agent", "other"}}},
      {"curl --header=X:1 u", H{{"X", "1"}}},
      // The referer is a header of the request, not an option to drop.
      {"curl -e www.example.org https://www.example.com/", H{{"Referer", "www.example.org"}}},
      {"curl -H 'referer: x' --referer=http://a/;auto u", H{{"referer", "http://a/"}}},
      {"curl -e ';auto' u", H{}},
      {"curl -H 'Accept: text/html' --json '{}' u",
       H{{"Accept", "application/json"}, {"Content-Type", "application/json"}}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse(c.text).headers, c.headers) << c.text;

  // The first colon splits name from password, so a:b:c gives a and b:c. The extra parentheses
  // keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(parse("curl -u alice u").basic_auth, (CurlBasicAuth{"alice", ""}));
  EXPECT_EQ(parse("curl -u a:b:c u").basic_auth, (CurlBasicAuth{"a", "b:c"}));
  EXPECT_EQ(parse("curl -u a:b --user=c:d u").basic_auth, (CurlBasicAuth{"c", "d"}));
  EXPECT_FALSE(parse("curl u").basic_auth);
}

TEST(CurlCommand, ReadsFormFieldsAndJson) {
  using F = std::vector<CurlFormField>;
  struct Case {
    std::string_view text;
    F fields;
    std::string_view method;
  };
  // A field needs a name and a "=". One that lacks either is dropped and does not count as data,
  // so the method stays GET; "a=" is a real field with an empty value.
  const Case cases[] = {
      {"curl -F doc=@/tmp/a.txt u", F{{true, "doc", "/tmp/a.txt"}}, "POST"},
      {"curl -F novalue u", F{}, "GET"},
      {"curl -F =x u", F{}, "GET"},
      {"curl -F a= --form b=2 u", F{{false, "a", ""}, {false, "b", "2"}}, "POST"},
      // curl sends a --form-string value as text, "@" and all.
      {"curl --form-string note=@home u", F{{false, "note", "@home"}}, "POST"},
  };
  for (const Case &c : cases) {
    const CurlCommand cmd = parse(c.text);
    EXPECT_EQ(cmd.form_fields, c.fields) << c.text;
    EXPECT_EQ(cmd.method, c.method) << c.text;
    EXPECT_FALSE(cmd.body) << c.text;
  }

  struct JsonCase {
    std::string_view text;
    bool json;
  };
  // --json is enough by itself, even with -G. Otherwise two things must agree: a JSON
  // Content-Type, in any case and with parameters allowed, and data that looks like JSON, as "
  // {}" does and "x=1" does not.
  const JsonCase json_cases[] = {
      {"curl --json '{\"a\":1}' u", true},
      {"curl -G --json a=1 u", true},
      {"curl -d '[1]' -H 'Content-Type: Application/JSON; charset=utf-8' u", true},
      {"curl -d '  {}' -H 'content-type: application/json' u", true},
      {"curl -d x=1 -H 'Content-Type: application/json' u", false},
      {"curl -d '[1]' u", false},
  };
  for (const JsonCase &c : json_cases)
    EXPECT_EQ(parse(c.text).json_body, c.json) << c.text;
  EXPECT_EQ(parse("curl --json '{}' u").method, "POST");
}

TEST(CurlCommand, NamesTheFilesItsDataReads) {
  struct Case {
    std::string_view text;
    std::vector<std::string> files;
  };
  // For -d the "@" must come first, so a@b is plain text, while --data-urlencode also takes a name
  // before it. Files of -F are not listed here; they are marked in form_fields.
  const Case cases[] = {
      {"curl -d @a.json u", {"a.json"}},
      {"curl --data-binary @b.bin --json @c.json u", {"b.bin", "c.json"}},
      {"curl --data-urlencode name@d.txt u", {"d.txt"}},
      {"curl --data-raw @e u", {}},
      {"curl -d a@b u", {}},
      {"curl -F f=@g u", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse(c.text).data_files, c.files) << c.text;
}

// What the request does not carry is named, once each, in command order.
TEST(CurlCommand, NamesTheOptionsItDoesNotCarry) {
  struct Case {
    std::string_view text;
    std::vector<std::string> options;
  };
  // Options are named as typed but without their value: --max-time=5 gives --max-time. A final -e
  // with no value is listed here instead of failing the command, unlike -H.
  const Case cases[] = {
      {"curl -H 'A: 1' -e r -d x u", {}},
      {"curl -L -k -s --compressed u", {"-L", "-k", "-s", "--compressed"}},
      {"curl -o out.txt --max-time=5 -k u -k", {"-o", "--max-time", "-k"}},
      {"curl u -e", {"-e"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parse(c.text).not_carried, c.options) << c.text;
}

TEST(CurlCommand, RefusesWithOneMessage) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // The program name must match in case and carry no suffix. A missing value is an error for -H
  // and --data-urlencode, but "-o" at the end only fails because no URL was found.
  const Case cases[] = {
      {"", "Empty command"},
      {" \n\t ", "Empty command"},
      {"curl 'http://u", "Unclosed ' quote"},
      {"curl \"http://u", "Unclosed \" quote"},
      {"curl.exe http://u", "Expected a curl command"},
      {"CURL http://u", "Expected a curl command"},
      {"curl http://u -H", "Missing value for -H"},
      {"curl http://u --data-urlencode", "Missing value for --data-urlencode"},
      {"curl -s", "No URL found in curl command"},
      {"curl -o", "No URL found in curl command"},
  };
  for (const Case &c : cases) {
    auto r = parse_curl_command(c.text);
    // Stops the test here on an unexpected success, as there would be no error to read below.
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

} // namespace
