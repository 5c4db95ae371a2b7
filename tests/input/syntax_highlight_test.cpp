#include "input/syntax_highlight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace selvor::input;

// Spans written as "kind:text" pieces, so that a case reads like the coloured text.
std::vector<std::string> pieces(SyntaxFormat f, std::string_view text) {
  static const char *names[] = {"key", "str", "num", "kw", "p", "com", "tag", "head"};
  std::vector<std::string> out;
  uint64_t last = 0;
  for (auto &s : highlight_syntax(f, text)) {
    EXPECT_GE(s.start, last) << "overlap in " << text;
    EXPECT_LE(s.end, text.size());
    last = s.end;
    out.push_back(std::string(names[static_cast<int>(s.kind)]) + ":" +
                  std::string(text.substr(s.start, s.end - s.start)));
  }
  return out;
}

using P = std::vector<std::string>;

TEST(SyntaxHighlight, EachFormatMarksItsTokens) {
  struct Case {
    SyntaxFormat f;
    std::string text;
    P want;
  };
  const Case cases[] = {
      {SyntaxFormat::Json,
       R"({"a" : "b", "n": -1.5e3, "t": true, "x": nope})",
       {"p:{", "key:\"a\"", "p::", "str:\"b\"", "p:,", "key:\"n\"", "p::", "num:-1.5e3", "p:,",
        "key:\"t\"", "p::", "kw:true", "p:,", "key:\"x\"", "p::", "p:}"}},
      {SyntaxFormat::Json,
       R"({"k": "open \" str)",
       {"p:{", "key:\"k\"", "p::", "str:\"open \\\" str"}},
      {SyntaxFormat::Html,
       R"(<a href='x'>hi</a><!-- c -->)",
       {"p:<", "tag:a", "key:href", "p:=", "str:'x'", "p:>", "p:<", "p:/", "tag:a", "p:>",
        "com:<!-- c -->"}},
      {SyntaxFormat::Xml,
       "<?xml v=\"1\"?><!-- open",
       {"p:<", "p:?", "tag:xml", "key:v", "p:=", "str:\"1\"", "p:>", "com:<!-- open"}},
      {SyntaxFormat::Css,
       "a.b { color: #fff; margin: -2px } /* c */ #x",
       {"kw:a", "p:.", "kw:b", "p:{", "key:color", "p::", "num:#fff", "p:;", "key:margin",
        "p::", "num:-2px", "p:}", "com:/* c */", "p:#", "kw:x"}},
      {SyntaxFormat::Script,
       "let x = `t${1}`; // note",
       {"kw:let", "p:=", "str:`t${1}`", "p:;", "com:// note"}},
      {SyntaxFormat::Script,
       "fn f(a) { loop { return 42 } }",
       {"kw:fn", "p:(", "p:)", "p:{", "kw:loop", "p:{", "kw:return", "num:42", "p:}", "p:}"}},
      {SyntaxFormat::Script, "private /* a */ q", {"kw:private", "com:/* a */"}},
      {SyntaxFormat::Markdown, "## Title *x*", {"head:## Title *x*"}},
      {SyntaxFormat::Markdown, "#nospace", {}},
      {SyntaxFormat::Markdown,
       "- see [doc](u) and ``a`b`` **bold**",
       {"p:-", "key:[doc](u)", "str:``a`b``", "p:**", "p:**"}},
      {SyntaxFormat::Markdown, "12. item", {"p:12."}},
      {SyntaxFormat::Yaml, "port: 8080", {"key:port", "p::", "num:8080"}},
      {SyntaxFormat::Yaml, "v: 1.2a", {"key:v", "p::", "str:a"}},
      {SyntaxFormat::Yaml,
       "- x: [yes, on, off, True] # c",
       {"p:-", "key:x", "p::", "p:[", "kw:yes", "p:,", "kw:on", "p:,", "kw:off", "p:,", "str:True",
        "p:]", "com:# c"}},
      {SyntaxFormat::Yaml, "  # whole line", {"com:# whole line"}},
      {SyntaxFormat::Csv,
       "1,\"a\"\"b\", true ,2 ,x",
       {"num:1", "p:,", "str:\"a\"\"b\"", "p:,", "kw:true", "p:,", "p:,"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pieces(c.f, c.text), c.want) << c.text;
}

TEST(SyntaxHighlight, FormatsFromEightOnAreUncoloured) {
  EXPECT_TRUE(highlight_syntax(uint8_t{8}, "{\"a\": 1}").empty());
  EXPECT_TRUE(highlight_syntax(uint8_t{200}, "<a>").empty());
  EXPECT_TRUE(highlight_syntax(SyntaxFormat::Json, "").empty());
}

} // namespace
