#include "input/javascript_colours.h"
#include "input/syntax_highlight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace selvor::input;

// Spans written as "kind:text" pieces, so that a case reads like the coloured text.
std::vector<std::string> pieces_of(const std::vector<SyntaxSpan> &spans, std::string_view text) {
  static const char *names[] = {"key", "str", "num", "kw", "p", "com", "tag", "head"};
  std::vector<std::string> out;
  uint64_t last = 0;
  for (auto &s : spans) {
    EXPECT_GE(s.start, last) << "overlap in " << text;
    EXPECT_LE(s.end, text.size());
    last = s.end;
    out.push_back(std::string(names[static_cast<int>(s.kind)]) + ":" +
                  std::string(text.substr(s.start, s.end - s.start)));
  }
  return out;
}

std::vector<std::string> pieces(SyntaxFormat f, std::string_view text) {
  return pieces_of(highlight_syntax(f, text), text);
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

// A script's text in one pass: a comment or a template runs on over its lines, a quoted
// string or a line comment ends with its line.
TEST(SyntaxHighlight, AScriptOfManyLinesIsScannedWhole) {
  struct Case {
    std::string text;
    P want;
  };
  const Case cases[] = {
      {"/* a\n b */ x", {"com:/* a\n b */"}},
      {"let t = `one\ntwo`;", {"kw:let", "p:=", "str:`one\ntwo`", "p:;"}},
      {"s = \"open\nlet q", {"p:=", "str:\"open", "kw:let"}},
      {"// note\nlet", {"com:// note", "kw:let"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pieces(SyntaxFormat::Script, c.text), c.want) << c.text;
}

TEST(JavaScriptColours, ColoursFromTheParseOfTheWholeText) {
  struct Case {
    std::string text;
    P want;
  };
  const Case cases[] = {
      {"/* one\n   two */ x = 1;", {"com:/* one\n   two */", "p:=", "num:1", "p:;"}},
      {"let t = `one\ntwo ${n}`;",
       {"kw:let", "p:=", "str:`one\ntwo ", "p:${", "p:}", "str:`", "p:;"}},
      // The quote in the regex opens no string: the line's own string is the only one.
      {"const r = /\"/; s = 'q';",
       {"kw:const", "p:=", "p:/", "str:\"", "p:/;", "p:=", "str:'q'", "p:;"}},
      {"pm.test(\"ok\", function () { return this.a; });",
       {"p:.", "p:(", "str:\"ok\"", "p:,", "kw:function", "p:()", "p:{", "kw:return", "kw:this",
        "p:.", "key:a", "p:;", "p:});"}},
  };
  for (const auto &c : cases) {
    JavaScriptColours colours;
    EXPECT_EQ(pieces_of(colours.spans(c.text), c.text), c.want) << c.text;
  }
}

// Edits anywhere, among them one that opens a comment over the rest and one that closes it:
// after each, the kept parse gives what a parse of the text from nothing gives.
TEST(JavaScriptColours, AnEditedTextIsColouredAsAFreshOne) {
  const std::string script = "const a = {b: [1, 'two', `t\n${x}`]};\n"
                             "// note\n"
                             "pm.test(\"s\", () => { pm.expect(a.b).to.eql(/x\"/g); });\n"
                             "let last = 3 / 4;\n";
  JavaScriptColours kept;
  std::string text;
  auto check = [&] {
    JavaScriptColours fresh;
    kept.spans(text); // the edit taken in; the parse comes after
    kept.reparse();
    EXPECT_FALSE(kept.stale());
    ASSERT_EQ(kept.spans(text), fresh.spans(text)) << text;
  };
  for (char c : script) { // typed as a person does, a key at a time
    text.push_back(c);
    check();
  }
  struct Edit {
    size_t at, erase;
    std::string insert;
  };
  const Edit edits[] = {
      {0, 0, "/*"},
      {script.size() / 2, 0, "*/"},
      {0, 2, ""},
      {script.size() / 2 - 2, 2, ""},
      {10, 0, "`"},
      {11, 0, "\n"},
      {10, 2, ""},
      {text.size() - 5, 5, ""},
      {0, text.size(), "x"},
  };
  for (const Edit &e : edits) {
    text.replace(std::min(e.at, text.size()), e.erase, e.insert);
    check();
  }
}

// A parse runs while the text goes on changing: the edits made meanwhile are told to the tree
// it gives back, and once the next parse is in, the colours are those of a fresh parse.
TEST(JavaScriptColours, AnEditMadeWhileAParseRunsEndsColouredAsAFreshOne) {
  struct Case {
    std::string text, parsed, meanwhile;
  };
  const Case cases[] = {
      // The parse opens a comment over the rest; meanwhile it is closed again.
      {"let a = 1;\nlet b = 'x';\n", "/*let a = 1;\nlet b = 'x';\n",
       "/*let a = 1;*/\nlet b = 'x';\n"},
      // Meanwhile a template is opened before the stretch the parse coloured again.
      {"x = 1;\n// note\ny = 2;\n", "x = 1;\n// note\ny = 'two';\n",
       "`x = 1;\n// note\ny = 'two';\n"},
      // Meanwhile the stretch the parse coloured again is deleted.
      {"f(1);\ng('a');\nh(2);\n", "f(1);\ng(\"a\");\nh(2);\n", "f(1);\nh(2);\n"},
      // Meanwhile all the text is replaced.
      {"a = /\"/;\n", "a = /\"/; b = '';\n", "c"},
  };
  for (const Case &c : cases) {
    JavaScriptColours kept;
    (void)kept.spans(c.text);
    (void)kept.spans(c.parsed);
    ParseJob job = kept.start_parse();
    ASSERT_TRUE(job);
    EXPECT_FALSE(kept.start_parse()) << "one parse at a time";
    (void)kept.spans(c.meanwhile);
    EXPECT_FALSE(kept.ask_reparse()) << "the next parse waits for this one";
    auto parsed = job();
    (void)kept.finish_parse(parsed);
    EXPECT_TRUE(kept.stale());
    EXPECT_TRUE(kept.ask_reparse());
    (void)kept.reparse();
    EXPECT_FALSE(kept.stale());
    JavaScriptColours fresh;
    EXPECT_EQ(pieces_of(kept.spans(c.meanwhile), c.meanwhile),
              pieces_of(fresh.spans(c.meanwhile), c.meanwhile))
        << c.meanwhile;
  }
}

} // namespace
