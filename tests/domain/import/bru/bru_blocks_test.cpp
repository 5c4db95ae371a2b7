#include "domain/import/bru/bru_blocks.h"
#include "domain/json/fields.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

BruEntry entry(std::string key, std::string value, bool enabled = true,
               std::optional<std::string> description = std::nullopt) {
  BruEntry e;
  e.key = std::move(key);
  e.value = std::move(value);
  e.enabled = enabled;
  e.description = std::move(description);
  return e;
}

// The blocks of a text in a short form: "name{k=v,~k=v,k=[a|b],k=v#desc}", "name'text'",
// "name[a,b]", one per block.
std::string shape(const BruBlocks &blocks) {
  std::string out;
  for (const BruBlock &b : blocks) {
    out += b.name;
    if (b.kind == BruBlockKind::Text) {
      out += "'" + b.text + "'";
    } else if (b.kind == BruBlockKind::List) {
      out += "[";
      for (std::size_t i = 0; i < b.items.size(); ++i)
        out += (i ? "," : "") + b.items[i];
      out += "]";
    } else {
      out += "{";
      for (std::size_t i = 0; i < b.entries.size(); ++i) {
        const BruEntry &e = b.entries[i];
        out += (i ? "," : "") + std::string(e.enabled ? "" : "~") + e.key + "=";
        if (e.list) {
          out += "[";
          for (std::size_t j = 0; j < e.list->size(); ++j)
            out += (j ? "|" : "") + (*e.list)[j];
          out += "]";
        } else {
          out += e.value;
        }
        if (e.description)
          out += "#" + *e.description;
      }
      out += "}";
    }
  }
  return out;
}

TEST(BruBlocks, Grammar) {
  struct Case {
    const char *text;
    const char *blocks;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"meta {\n  name: A\n  seq: 2\n}\n", "meta{name=A,seq=2}"},
      // Line ends of every kind read alike.
      {"meta {\r\n  name: A\r\n}\r\ndocs {\r\n  x\r\n}", "meta{name=A}docs'x'"},
      {"meta {\r  name: A\r}\rdocs {\r  x\r}", "meta{name=A}docs'x'"},
      // Only an unindented closing line ends a block.
      {"docs {\n  a\n  }\n", "docs'a\n}\n'"},
      // A closing line may end in blanks, the file's last one without its line break.
      {"meta {\n  name: A\n}  \ntests {\n  t();\n} ", "meta{name=A}tests't();'"},
      // Headers whose name has a space, starts with a digit or with ":" open nothing.
      {"my block {\n  a: 1\n}\n1x {\n  b: 2\n}\n:x {\n}\nmeta {\n  c: 3\n}", "meta{c=3}"},
      {"GET {\n  url: x\n}", "GET{url=x}"},
      // Text blocks: two leading spaces go, one stays, leading blanks drop, trailing keep.
      {"tests {\n\n   \n  a\n b\n\n  \n}", "tests'a\n b\n\n'"},
      {"~\n", ""},
      {"headers {\n  ~x-a: 1\n  ~ b: 2\n}", "headers{~x-a=1,~ b=2}"},
      {"get {\n  url: http://h:8080/a?t=10:30\n}", "get{url=http://h:8080/a?t=10:30}"},
      {"headers {\n  \"a:b\": 1\n  \"say \\\"hi\\\"\": 2\n  \"no colon\" 3\n  ~\"c:d\" : 4\n}",
       "headers{a:b=1,say \"hi\"=2,~c:d=4}"},
      {"meta {\n  tags: [\n    a, b\n    c\n  ]\n  one: [a, b]\n}",
       "meta{tags=[a|b|c],one=[a, b]}"},
      // A list without its closing line takes the rest of the block.
      {"meta {\n  tags: [\n    a\n    b\n}", "meta{tags=[a|b]}"},
      {"vars:secret [\n  a,\n  ~b\n]", "vars:secret[a,~b]"},
      {"body:json {\n  {\"a\": 1}\n}", "body:json'{\"a\": 1}'"},
      {"auth:awsv4 {\n  service: s\n", "auth:awsv4{service=s}"},
      {"x {\n  no colon here\n  k: v\n}\nstray line\n", "x{k=v}"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(shape(parse_bru_blocks(c.text)), c.blocks) << c.text;
}

TEST(BruBlocks, TripleQuotedValues) {
  struct Case {
    const char *text;
    const char *value;
  };
  const std::vector<Case> cases = {
      {"x {\n  k: '''one'''\n}", "one"},
      {"x {\n  k: ''' one ''' tail\n}", "one tail"},
      {"x {\n  k: '''\n    line 1\n      line 2\n    '''\n}", "line 1\n  line 2"},
      {"x {\n  k: '''\n    a\n    ''' more\n}", "a more"},
      // Unclosed: the rest of the block.
      {"x {\n  k: '''\n    a\n    b\n}", "a\nb"},
  };
  for (const Case &c : cases) {
    const BruBlocks blocks = parse_bru_blocks(c.text);
    ASSERT_EQ(blocks.size(), 1U) << c.text;
    ASSERT_EQ(blocks[0].entries.size(), 1U) << c.text;
    EXPECT_EQ(blocks[0].entries[0].value, c.value) << c.text;
  }
}

TEST(BruBlocks, Descriptions) {
  struct Case {
    const char *body;
    std::vector<BruEntry> entries;
  };
  const std::vector<Case> cases = {
      {"@description(plain)\nk: v", {entry("k", "v", true, "plain")}},
      {"@description(\"say \\\"x\\\" (y)\")\nk: v", {entry("k", "v", true, "say \"x\" (y)")}},
      {"@description('a\\')\nk: v", {entry("k", "v", true, "a\\")}},
      {"@description('''\n    first\n      deeper\n\n    last\n    ''')\nk: v",
       {entry("k", "v", true, "first\n  deeper\n\nlast")}},
      {"@description('''same line''')\nk: v", {entry("k", "v", true, "same line")}},
      // The second wins; blank and skipped lines keep it pending; the next entry clears it.
      {"@description(a)\n@description(b)\n\nnot an entry\nk: v\nl: w",
       {entry("k", "v", true, "b"), entry("l", "w")}},
      // Other annotations give nothing; an unclosed one without ":" gives nothing either.
      {"@contentType(x)\n@description(open\nk: v", {entry("k", "v")}},
      // Not well formed: read as an entry line.
      {"@description(a) b: c", {entry("@description(a) b", "c")}},
      {"@x: 1", {entry("@x", "1")}},
      // A description left at the end is dropped.
      {"k: v\n@description(end)", {entry("k", "v")}},
  };
  for (const Case &c : cases) {
    const BruBlocks blocks = parse_bru_blocks("x {\n" + std::string(c.body) + "\n}");
    ASSERT_EQ(blocks.size(), 1U) << c.body;
    EXPECT_EQ(blocks[0].entries, c.entries) << c.body;
  }
}

TEST(BruBlocks, ListItemsAndContentTypes) {
  EXPECT_EQ(collect_list_items({" a , ,b", "", "c,"}), (std::vector<std::string>{"a", "b", "c"}));

  struct Case {
    const char *value;
    const char *rest;
    const char *type;
  };
  const std::vector<Case> cases = {
      {"@file(a.png) @contentType(image/png)", "@file(a.png)", "image/png"},
      {"v @contentType( text/plain )  ", "v", "text/plain"},
      {"v @contentType(a) @contentType(b)", "v @contentType(a)", "b"},
      {"v @contentType(a) tail", "v @contentType(a) tail", ""},
      {"v @contentType(a", "v @contentType(a", ""},
      {"plain", "plain", ""},
  };
  for (const Case &c : cases) {
    const ValueAndContentType split = split_content_type(c.value);
    EXPECT_EQ(split.value, c.rest) << c.value;
    EXPECT_EQ(split.content_type, c.type) << c.value;
  }
}

TEST(BruBlocks, JsonBuilders) {
  const BruBlocks blocks =
      parse_bru_blocks("headers {\n  @description(d)\n  a: 1\n  ~b: 2\n}\nheaders {\n  c: 3\n}\n"
                       "script:pre-request {\n  x()\n}\nvars:post-response {\n  t: $res.body\n}\n"
                       "docs [\n  a\n]\n");
  EXPECT_EQ(compact_text(bru_block_entries_json(blocks, "headers")),
            R"([{"name":"a","value":"1","enabled":true,"description":"d"},)"
            R"({"name":"b","value":"2","enabled":false}])");
  EXPECT_EQ(compact_text(bru_block_entries_json(blocks, "docs")), "[]");
  EXPECT_EQ(compact_text(bru_script_json(blocks)), R"j({"req":"x()"})j");
  EXPECT_EQ(compact_text(bru_vars_json(blocks)),
            R"({"res":[{"name":"t","value":"$res.body","enabled":true}]})");
  EXPECT_EQ(bru_block_text(blocks, "docs"), "");
  // A disabled entry is found too; no block has no entry.
  const BruEntry *b = find_bru_entry(find_bru_block(blocks, "headers"), "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->value, "2");
  EXPECT_EQ(find_bru_entry(nullptr, "b"), nullptr);
}

TEST(BruBlocks, UnsignedNumbers) {
  const std::vector<std::pair<const char *, std::optional<std::uint64_t>>> cases = {
      {"7", 7},
      {" +12 ", 12},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1a", std::nullopt},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(bru_unsigned(text), expected) << text;
}

} // namespace
