// The quick reader of usual YAML documents against the general parser: wherever it gives a
// tree, the general parser must give the same one, values, styles and positions alike; and
// it must give none for the texts it leaves to the general parser.
#include "domain/yaml/yaml_block_read.h"
#include "domain/yaml/yaml_parse.h"
#include "support/fuzz_inputs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace selvor::yaml {
namespace {

// Where two trees first differ, or empty when they are the same; unlike ==, positions, styles
// and the text as written count.
std::string first_difference(const YamlNode &a, const YamlNode &b, const std::string &path) {
  const auto differs = [&](const char *what) {
    return fmt::format("{} differs at '{}' ({}:{} '{}' vs {}:{} '{}')", what, path, a.mark.line,
                       a.mark.column, a.text, b.mark.line, b.mark.column, b.text);
  };
  const bool same_float =
      a.floating == b.floating || (std::isnan(a.floating) && std::isnan(b.floating));
  if (a.kind != b.kind || a.style != b.style || a.text != b.text || a.tag != b.tag ||
      a.boolean != b.boolean || a.negative != b.negative || a.wide != b.wide ||
      a.magnitude != b.magnitude || !same_float)
    return differs("value");
  if (a.mark.line != b.mark.line || a.mark.column != b.mark.column)
    return differs("position");
  if (a.items.size() != b.items.size() || a.entries.size() != b.entries.size())
    return differs("size");
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (auto d = first_difference(a.items[i], b.items[i], fmt::format("{}[{}]", path, i));
        !d.empty())
      return d;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const std::string at = fmt::format("{}.{}", path, a.entries[i].key.text);
    if (auto d = first_difference(a.entries[i].key, b.entries[i].key, at + " (key)"); !d.empty())
      return d;
    if (auto d = first_difference(a.entries[i].value, b.entries[i].value, at); !d.empty())
      return d;
  }
  return {};
}

// Whether the quick reader took the text; fails the test when it disagrees with the general
// parser.
bool read_quickly_and_agree(const std::string &text) {
  auto quick = read_block_document(text);
  if (!quick)
    return false;
  bool had_document = false;
  auto general = parse_yaml_events(text, &had_document);
  EXPECT_TRUE(general) << "the general parser refuses what the quick reader took:\n"
                       << text << "\n"
                       << (general ? "" : general.error().message);
  if (general) {
    EXPECT_TRUE(had_document) << text;
    EXPECT_EQ(first_difference(*quick, *general, ""), "") << text;
  }
  return true;
}

TEST(QuickYamlReading, TakesTheUsualShapesAndLeavesTheRestToTheGeneralParser) {
  struct Case {
    const char *text;
    bool quick;
  };
  const Case cases[] = {
      // The shape request files are written in.
      {"info:\n  name: Request 1\n  type: http\n  seq: 1\n\nhttp:\n  method: POST\n"
       "  url: '{{base}}/api/items/1?page=1'\n  params:\n    - name: page\n      value: '1'\n"
       "      type: query\n  body:\n    type: json\n    data: |-\n      {\n        \"id\": 1\n"
       "      }\n  auth: inherit\n\nruntime:\n  scripts:\n    - type: tests\n      code: |-\n"
       "        test(\"ok\", () => expect(res.status).to.equal(200));\n\nsettings:\n"
       "  encodeUrl: true\n  timeout: 0\n",
       true},
      {"a:\nb: 1\n", true},                                 // an empty value
      {"a:   # why\n  b: 1\n", true},                       // a comment before the nested value
      {"a:\n- 1\n- x: 2\n  y: 3\nb: []\nc: {}\n", true},    // a sequence at its key's column
      {"- a: 1\n  b:\n  - c\n- 'd'\n", true},               // compact mappings in a sequence
      {"k: \"\\u00e9\\x41\\U0001F600\\t\\N\"\n", true},     // escapes
      {"k: 'it''s' # c\nj: a#b\n1: true\n~: 0x1F\n", true}, // keys and values resolved
      {"  k: é\n  ü: 1\n", true},                           // a root that is indented; non-ASCII
      {"a: |+\n  x\n\n\nb: |\n\n  y\n   \n  z\n", true},    // chomping, blank lines
      {"", false},                                          // no document
      {"# only a comment\n", false},
      {"---\na: 1\n", false}, // document markers and directives
      {"a: 1\n...\n", false},
      {"%YAML 1.2\n---\na: 1\n", false},
      {"a: &x 1\nb: *x\n", false}, // anchors and aliases
      {"a: !!str 1\n", false},     // tags
      {"a: >\n  folded\n", false}, // folded and indented block scalars
      {"a: |2\n   x\n", false},
      {"a: plain\n  continued\n", false}, // multi-line scalars
      {"a: 'quoted\n  on two lines'\n", false},
      {"a: [1, 2]\n", false},      // flow collections with items
      {"a:\r\n  b: 1\r\n", false}, // carriage returns
      {"a:\n\t- 1\n", false},      // tabs as indentation
      {"a: b\tc\n", false},        // and in scalars
      {"a: \"\\/\"\n", false},     // rare escapes
      {"- - a\n", false},          // a sequence in a sequence on one line
      {"-\n  a: 1\n", false},      // an item on the lines below its dash
      {"a: b: c\n", false},        // faults the general parser reports
      {"a: 1\n  b: 2\n", false},
      {"a:\n  - b\n - c\n", false},
      {"a: \"\\ud800\"\n", false},
      {"\xef\xbb\xbf"
       "a: 1\n",
       false},                      // a byte order mark
      {"a: \xe2\x80\xa8\n", false}, // a line separator
  };
  for (const auto &c : cases)
    EXPECT_EQ(read_quickly_and_agree(c.text), c.quick) << c.text;
}

// A character the general parser reads otherwise (or refuses) sends the text there wherever it
// stands among the plain ones, in a line of any length; other characters do not.
TEST(QuickYamlReading, JudgesEachCharacterWhereverItStandsInALongLine) {
  struct Case {
    std::string inserted;
    bool quick;
  };
  const Case cases[] = {
      {"x", true},         {"\xc3\xa9", true},      {"\xf0\x9f\x98\x80", true},
      {"\r", false},       {"\x7f", false},         {std::string(1, '\0'), false},
      {"\x01", false},     {"\x1f", false},         {"\xe2\x80\xa8", false},
      {"\xc2\x85", false}, {"\xef\xbb\xbf", false}, {"\xc3", false},
      {"\xff", false},
  };
  for (const auto &c : cases)
    for (std::size_t length : {3u, 15u, 16u, 17u, 40u})
      for (std::size_t at = 0; at <= length; ++at) {
        std::string value(length, 'v');
        value.insert(at, c.inserted);
        const std::string text = "key: " + value + "\nnext: 1\n";
        EXPECT_EQ(read_quickly_and_agree(text), c.quick)
            << "at " << at << " of " << length << ": " << text;
      }
}

// Literal block scalars in every chomping, with blank, space-only and less indented lines
// around and inside them, as a mapping's value and a sequence's item, followed by what may
// end them.
TEST(QuickYamlReading, ReadsLiteralBlocksAsTheGeneralParserDoes) {
  const std::vector<std::string> heads = {"|", "|-", "|+", "| # c", "|-  #x"};
  const std::vector<std::string> bodies = {
      "  a\n",          "  a\n  b\n",   "  a\n\n  b\n",      "  a\n\n\n",     "  a\n   \n  b\n",
      "  a\n    \n",    "\n  a\n",      "   \n  a\n",        "      \n  a\n", "  a\n  # kept\n",
      "  a\n # past\n", "  a\n  \tb\n", "  a\n\tb\n",        "  a",           "  a\n  ",
      "  a\n ",         "\n\n",         "  a\n    b\n  c\n", "  \xc3\xa9 x\n"};
  const std::vector<std::string> tails = {"", "b: 2\n", "# end\n", "  c: 3\n", "- x\n", "---\n"};
  int quick = 0;
  for (const auto &head : heads)
    for (const auto &body : bodies)
      for (const auto &tail : tails) {
        std::string nested;
        for (std::size_t at = 0, end; at < body.size(); at = end + 1) {
          end = body.find('\n', at);
          if (end == std::string::npos)
            end = body.size();
          nested += "  " + body.substr(at, end - at) + (end < body.size() ? "\n" : "");
        }
        for (const std::string &text : {fmt::format("a: {}\n{}{}", head, body, tail),
                                        fmt::format("- {}\n{}{}", head, body, tail),
                                        fmt::format("k:\n  - {}\n{}{}", head, nested, tail),
                                        fmt::format("k:\n- c: {}\n{}{}", head, nested, tail)})
          quick += read_quickly_and_agree(text) ? 1 : 0;
      }
  EXPECT_GT(quick, 0);
}

// Every line-prefix of the collection files in the fixtures (with and without its last line
// break), then random and mutated texts built from them.
TEST(QuickYamlReading, AgreesWithTheGeneralParserOnFixturesAndMutations) {
  std::vector<std::string> texts =
      support::fixture_texts(SELVOR_SHARED_FIXTURES_DIR "/opencollection", {".yml"}, 400);
  const auto own = support::fixture_texts(SELVOR_FIXTURES_DIR, {".yml", ".yaml"}, 400);
  texts.insert(texts.end(), own.begin(), own.end());
  int quick = 0;
  for (const auto &text : texts) {
    if (text.size() > 64 * 1024)
      continue;
    for (std::size_t cut = text.find('\n'); cut != std::string::npos;
         cut = text.find('\n', cut + 1)) {
      quick += read_quickly_and_agree(text.substr(0, cut + 1)) ? 1 : 0;
      quick += read_quickly_and_agree(text.substr(0, cut)) ? 1 : 0;
    }
    quick += read_quickly_and_agree(text) ? 1 : 0;
  }
  EXPECT_GT(quick, 0);
  support::FuzzInputs fuzz({"a: ",     "b:\n",     "  ",          "- ",   "\n",       "'s'",
                            "'it''s'", "\"d\\n\"", "\"\\u00e9\"", "|\n",  "|-\n",     "|+\n",
                            "#c\n",    " # c",     "~",           "null", "true",     "0x1F",
                            "1e3",     ".inf",     "-.5",         "\t",   "\xc3\xa9", "[]",
                            "{}",      ": ",       ":",           "#",    "-"},
                           texts);
  for (int i = 0; i < 20000; ++i)
    read_quickly_and_agree(fuzz.next());
}

} // namespace
} // namespace selvor::yaml
