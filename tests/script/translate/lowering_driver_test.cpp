/*
 * Feeds JavaScript to the parser, the lowering, the compile check and the script preparation, and
 * checks what they report beside the translated text: positions, counts, modes and behaviour on
 * broken or very deep input. A script goes from text to tree to lowered text with diagnostics, and
 * compile_check then maps a failure in that text back to the JavaScript. Positions have two bases:
 * the line field of a diagnostic counts from 0, while positions written into messages count from
 * 1. The Postman mode is a flag per thread that a scope object sets and restores.
 */
#include "script/translate/javascript/js_parser.h"
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/emitters.h"
#include "script/translate/lowering/lowered_script.h"
#include "script/translate/lowering/prepare_script.h"
#include "scrivel/api/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

using namespace selvor::bruno_script;

TEST(LoweringDriver, SyntaxErrorsAreDiagnosticsWithoutLineAndTheRestIsTranslated) {
  // Two faults stand before bar();, so finding bar(); in the output shows that translation goes on
  // after an error. The first fault is the semicolon after "let x = ", the ninth character, hence
  // 1:9. The prefix compared below is 20 characters long: 16 up to the position, then "1:9:".
  const LoweredScript lowered = lower_javascript("let x = ;\nfoo(;\nbar();", LoweringMode::bruno);
  EXPECT_FALSE(lowered.parsed);
  ASSERT_GE(lowered.diagnostics.size(), 2u);
  for (const auto &d : lowered.diagnostics) {
    EXPECT_FALSE(d.line.has_value()) << d.message;
    EXPECT_TRUE(d.message.starts_with("Syntax error at ")) << d.message;
  }
  // The position is in the text: line and column of the problem.
  EXPECT_EQ(lowered.diagnostics[0].message.substr(0, 20), "Syntax error at 1:9:");
  EXPECT_NE(lowered.text.find("bar();"), std::string::npos);
}

TEST(LoweringDriver, JsxIsRefused) {
  // The < is the eleventh character of the line. JSX takes the same path as a syntax error: parsed
  // is false and the position is part of the message.
  const LoweredScript lowered = lower_javascript("const a = <div>x</div>;", LoweringMode::bruno);
  EXPECT_FALSE(lowered.parsed);
  ASSERT_FALSE(lowered.diagnostics.empty());
  EXPECT_EQ(lowered.diagnostics[0].message, "Syntax error at 1:11: JSX is not supported");
}

TEST(LoweringDriver, DiagnosticLinesCountLineFeedsBeforeTheConstruct) {
  EXPECT_EQ(lower_javascript("debugger;", LoweringMode::bruno).diagnostics.at(0).line, 0u);
  // Two line feeds stand before debugger, so its line is 2, counted from 0.
  EXPECT_EQ(lower_javascript("a();\nb();\ndebugger;", LoweringMode::bruno).diagnostics.at(0).line,
            2u);
}

TEST(LoweringDriver, ImportCountsMarkerLinesAndDiagnostics) {
  const ImportedScriptTranslation t = lower_javascript_for_import("debugger;\nf();");
  EXPECT_EQ(t.translated_count, 1u);
  // The 2 is one marker line in the output plus one diagnostic, both caused by debugger; f(); is
  // the one statement counted as translated.
  EXPECT_EQ(t.attention_count, 2u);
}

// A package the runner does not carry makes every send of the script fail: it needs attention,
// named in the notes, whether required at the top or inside a function.
TEST(LoweringDriver, ImportCountsAModuleTheRunnerLacks) {
  struct Case {
    const char *name, *script;
  };
  const Case cases[] = {
      {"top", "const s = require('@k-int/bruno-shared-scripts');\ns.setup(bru);"},
      {"inside a call", "function f() { return require('@k-int/bruno-shared-scripts'); }\nf();"},
  };
  for (const auto &c : cases) {
    const ImportedScriptTranslation t = lower_javascript_for_import(c.script);
    EXPECT_GE(t.attention_count, 1u) << c.name << "\n" << t.text;
    EXPECT_TRUE(std::ranges::any_of(t.diagnostics,
                                    [](const ScriptDiagnostic &d) {
                                      return d.message ==
                                             "Cannot find module @k-int/bruno-shared-scripts";
                                    }))
        << c.name << "\n"
        << t.text;
  }
  // The counterpart to the cases above: lodash is carried, so requiring and calling it must leave
  // the count at 0.
  EXPECT_EQ(
      lower_javascript_for_import("const _ = require('lodash');\n_.isEmpty([]);").attention_count,
      0u);
}

TEST(LoweringDriver, PreScanFindsAccessorsAndConstructorFunctions) {
  // The accessor scan also picks up names inside comments, as inComment shows, so its sets may
  // hold more names than the program defines. A constructor function needs both a declaration and
  // a use with new: Point has both, Other has no declaration.
  const std::string source =
      "function Point(x) {}\nnew Point(1);\nnew Other();\n"
      "const o = { get value() { return 1; }, set value(v) {} };\n// get inComment() too";
  const auto parsed = selvor::js::parse_javascript(source);
  std::vector<ScriptDiagnostic> diagnostics;
  const LoweringContext ctx =
      build_lowering_context(source, parsed.tree, LoweringMode::bruno, diagnostics, {});
  EXPECT_TRUE(ctx.getter_names.contains("value"));
  EXPECT_TRUE(ctx.setter_names.contains("value"));
  EXPECT_TRUE(ctx.getter_names.contains("inComment"));
  EXPECT_TRUE(ctx.constructor_functions.contains("Point"));
  EXPECT_FALSE(ctx.constructor_functions.contains("Other"));
}

TEST(LoweringDriver, PostmanModeFlagHoldsForTheCallAndIsRestored) {
  EXPECT_FALSE(postman_mode_flag());
  {
    const PostmanModeScope outer(true);
    // This call lowers in Bruno mode inside a scope that set the flag to true. The check after it
    // holds only if the call puts back the value it found instead of clearing it.
    lower_javascript("a();", LoweringMode::bruno);
    EXPECT_TRUE(postman_mode_flag());
  }
  EXPECT_FALSE(postman_mode_flag());
  // Another thread has a flag of its own.
  const PostmanModeScope here(true);
  // Starts as true so that a false afterwards must have been written by the thread. The join in
  // the next statement ends the thread before seen is read, which also keeps the captured
  // reference valid.
  bool seen = true;
  std::thread([&] { seen = postman_mode_flag(); }).join();
  EXPECT_FALSE(seen);
}

TEST(LoweringDriver, EscapeReservedWord) {
  // Words get a trailing underscore by exact, case-sensitive match: Type stays as it is.
  EXPECT_EQ(escape_reserved_word("while"), "while_");
  EXPECT_EQ(escape_reserved_word("type_of"), "type_of_");
  EXPECT_EQ(escape_reserved_word("Type"), "Type");
  EXPECT_EQ(escape_reserved_word("is_def_var"), "is_def_var");
}

TEST(LoweringDriver, QuotedStringsReadBackAsTheSameText) {
  // Every byte that may stand in a JavaScript string, through the lexer's own rules.
  std::string text = "a\nb\rc\td\"e\\f$g{h}`i";
  // Adds the control characters 1 to 31; byte 0 is left out.
  for (int c = 1; c < 32; ++c)
    text += static_cast<char>(c);
  text += "ёлка 😀";
  const std::string literal = quote_script_string(text);
  // A dollar sign needs no escape in this literal, while a line feed becomes a backslash and n.
  EXPECT_EQ(quote_script_string("x\n$"), "\"x\\n$\"");
  scrivel::Engine engine;
  // The engine reads the literal back, so the check covers the quoting against Scrivel's own rules
  // and not against a second copy of them.
  const auto value = engine.eval(literal);
  ASSERT_TRUE(value.has_value());
  ASSERT_TRUE(value->is_string());
  EXPECT_EQ(value->as_string().str(), text);
}

TEST(LoweringDriver, CookedStringsDecodeJavaScriptEscapes) {
  struct Row {
    std::string js;
    std::string scrivel;
  };
  const std::vector<Row> rows = {
      {R"("a\x41\u0042\u{43}")", "\"aABC\";\n"}, {R"('\uD83D\uDE00')", "\"😀\";\n"},
      {R"('\uD83D')", "\"\xEF\xBF\xBD\";\n"},    {"'line\\\ncontinued'", "\"linecontinued\";\n"},
      {R"('\q\'\\')", "\"q'\\\\\";\n"},
  };
  for (const Row &row : rows)
    EXPECT_EQ(lower_javascript(row.js + ";", LoweringMode::bruno).text, row.scrivel) << row.js;
}

// Input as deep as it gets: no crash, and the output compiles or says why not.
TEST(LoweringDriver, DeepInputEndsInDiagnosticsNotACrash) {
  std::string chain = "x = 1";
  for (int i = 0; i < 100000; ++i)
    chain += " + 1";
  chain += ";";
  // The inputs nest in different ways: a sum of 100,001 terms, 10,000 brackets, and 10,000
  // parentheses around a 1. The fourth has nothing inside its innermost parentheses, which is a
  // syntax error, so it goes the error path. The last one, added below, nests 10,000 calls.
  std::vector<std::string> inputs = {chain, std::string(10000, '[') + std::string(10000, ']'),
                                     std::string(10000, '(') + "1" + std::string(10000, ')'),
                                     "f" + [] {
                                       std::string calls;
                                       for (int i = 0; i < 10000; ++i)
                                         calls += "(";
                                       for (int i = 0; i < 10000; ++i)
                                         calls += ")";
                                       return calls;
                                     }()};
  std::string nested_calls;
  for (int i = 0; i < 10000; ++i)
    nested_calls += "g(";
  nested_calls += "1" + std::string(10000, ')');
  inputs.push_back(nested_calls);
  for (const std::string &input : inputs)
    for (LoweringMode mode : {LoweringMode::bruno, LoweringMode::postman}) {
      const LoweredScript lowered = lower_javascript(input, mode);
      const bool compiles = !compile_check(input, lowered).has_value();
      // Either outcome passes, but output that fails to compile without a diagnostic does not. The
      // message shows 40 characters, since the inputs run to hundreds of thousands.
      EXPECT_TRUE(compiles || !lowered.diagnostics.empty()) << input.substr(0, 40);
    }
}

TEST(LoweringDriver, CompileFailuresPointAtTheScriptStatement) {
  LoweredScript lowered;
  lowered.text = "a();\nlet = ;\n";
  lowered.line_origins = {{0, 0}, {1, 5}};
  const auto failure = compile_check("a();\nb();", lowered);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->offset, 5u);
  EXPECT_EQ(failure->line, 1u);
  EXPECT_EQ(source_position("a();\nёb();", 7), "2:2");
}

} // namespace

namespace {

using namespace selvor::bruno_script;

TEST(PreparedScripts, EachSyntaxReachesItsMode) {
  EXPECT_EQ(prepare_script_text(selvor::ScriptSyntax::scrivel, "let a = 1;").text, "let a = 1;");
  // An undeclared x becomes a Postman global, declared before it is set. The same statement in
  // Bruno mode, below, stays a plain assignment.
  EXPECT_EQ(prepare_script_text(selvor::ScriptSyntax::postman, "x = 1;").text,
            "pm_global_declare(\"x\");\npm_global_set(\"x\", 1);\n");
  const PreparedScript bruno = prepare_script_text(selvor::ScriptSyntax::bruno, "x = 1; debugger;");
  EXPECT_EQ(bruno.text, "x = 1;\n// TODO (script): debugger;\n");
  EXPECT_EQ(bruno.diagnostics.size(), 1u);
}

TEST(PreparedScripts, PostmanReferencesSkipCommentsAndStrings) {
  // The escaped quote must not end the string, or pm.x would be listed. The names mypm and a.pm do
  // not count as pm, the dot after requestName is dropped, and the second pm.environment.get is
  // not listed again.
  const std::string script = "pm.environment.get('a'); // pm.globals.set\r\n"
                             "const s = \"pm.variables\\\" pm.x\"; mypm.y; a.pm.z;\n"
                             "postman.setNextRequest(pm.info.requestName.);\n"
                             "pm.environment.get('b');";
  EXPECT_EQ(list_postman_references(script),
            (std::vector<std::string>{"pm.environment.get", "postman.setNextRequest",
                                      "pm.info.requestName"}));
}

} // namespace

#include "script/translate/lowering/chai.h"

namespace {

using namespace selvor::bruno_script;

TEST(ChaiChains, ComputedMembersAndAssertArgumentCounts) {
  const std::string source = "expect(x)[k].equal(1);";
  const auto parsed = selvor::js::parse_javascript(source);
  std::vector<ScriptDiagnostic> diagnostics;
  LoweringContext ctx =
      build_lowering_context(source, parsed.tree, LoweringMode::bruno, diagnostics, {});
  // Walks from the root's statement list to the first statement and from there to its expression,
  // the outermost call, which is the node the chain functions start from.
  const NodeId statement = parsed.tree.list(parsed.tree.node(parsed.tree.root()))[0];
  const NodeId call = parsed.tree.node(statement).a;
  std::vector<ChainSegment> segments = flatten_call_chain(ctx, call);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1].name, "[k]");
  // Rendering gives no text for the computed member and adds its message to the vector handed to
  // build_lowering_context, so diagnostics is read after this call.
  EXPECT_FALSE(render_chai_chain(ctx, segments, call).has_value());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "unsupported computed chai member: expect(x)[k].equal(1)");
  // No value means that the argument count does not fit the assertion: three for ok and none for
  // fail are refused, one for isTrue is accepted.
  EXPECT_EQ(lower_chai_assert_call("ok", {"a", "b", "c"}), std::nullopt);
  EXPECT_EQ(lower_chai_assert_call("fail", {}), std::nullopt);
  EXPECT_EQ(lower_chai_assert_call("isTrue", {"x"}), "chai_expect(x).to.be.true_");
}

} // namespace

namespace {

// Long conditions and optional chains stay within Scrivel's nesting bound.
TEST(LoweringDriver, LongRunsAndChainsCompile) {
  // Grows to a?.p1 and on to ?.p20, 20 optional links, while terms grows to the 21 operands t0 to
  // t20.
  std::string chain = "a";
  std::string terms = "t0";
  for (int i = 1; i <= 20; ++i) {
    chain += "?.p" + std::to_string(i);
    terms += " || t" + std::to_string(i);
  }
  for (const std::string &script : {chain + ";", terms + ";", "if (" + terms + ") f();"}) {
    const auto lowered =
        selvor::bruno_script::lower_javascript(script, selvor::bruno_script::LoweringMode::bruno);
    // The streamed part runs only when the check fails, and then diagnostics has a first element
    // to read.
    EXPECT_TRUE(lowered.diagnostics.empty()) << script << "\n" << lowered.diagnostics[0].message;
  }
}

} // namespace

#include "script/js/script_preparation.h"

#include <algorithm>

namespace {

// What the editor is told about a Postman or Bruno script, each message on the line of the
// script as the user wrote it: "LINE: message" for each diagnostic, lines from 1, "-" for none.
std::vector<std::string> placed_diagnostics(selvor::ScriptSyntax syntax, std::string_view text) {
  std::vector<std::string> out;
  for (const auto &d :
       selvor::script::prepare_javascript_script(syntax, selvor::ScriptKind::tests, text)
           .diagnostics) {
    // Start and end both 0 mean that no place is known; a message at the very start of the script
    // still has an end above 0.
    const bool known = d.start != 0 || d.end != 0;
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(d.start), '\n');
    out.push_back((known ? std::to_string(line) : std::string("-")) + ": " + d.message);
  }
  return out;
}

TEST(ScriptPreparation, MessagesStayOnTheStoredLinesWhenTheBrunoRewritingChangesTheText) {
  struct Case {
    const char *name;
    const char *script;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"unchanged text", "let q = 1;\ndebugger;\n", {"2: unsupported statement: debugger;"}},
      {"a library line added before the script",
       "x = _.map([1], f);\ndebugger;\n",
       {"2: unsupported statement: debugger;"}},
      {"a jar declaration removed, same line count",
       "const jar = bru.cookies.jar();\njar.setCookie(\"http://localhost\", \"a\", \"b\");\n"
       "let q = 1;\nlet y = 2;\nx = new.target;\n",
       {"5: unsupported expression: new.target"}},
      {"a line lost with the declaration: found by the quoted code",
       "const jar = bru.cookies.jar()\n\nlet q = 1;\ndebugger;\n",
       {"4: unsupported statement: debugger;"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(placed_diagnostics(selvor::ScriptSyntax::bruno, c.script), c.want) << c.name;
}

TEST(ScriptPreparation, PostmanMembersWithoutAnEquivalentAreNamedOnTheirFirstLine) {
  // A prefix of a known path counts as known, such as pm or pm.environment. Below some members
  // deeper names pass unchecked, as in pm.response.anything.deeper, while pm.environment.frob is
  // refused because environment has a fixed set of members.
  const std::pair<const char *, bool> paths[] = {
      {"pm", true},
      {"postman", true},
      {"pm.environment", true},
      {"pm.environment.set", true},
      {"pm.environment.frob", false},
      {"pm.info", true},
      {"pm.info.iterationCount", true},
      {"pm.info.foo", false},
      {"pm.test.skip", true},
      {"pm.vault.unset", true},
      {"pm.vault.list", false},
      {"pm.visualizer.clear", true},
      {"pm.execution.setNextRequest.x.y", true},
      {"pm.response.anything.deeper", true},
      {"pm.collectionVariables.syncVariablesFrom", true},
      {"pm.iterationData.replaceIn", true},
      {"pm.unknownThing", false},
      {"postman.setEnvironmentVariable", true},
      {"postman.clearGlobalVariables", true},
      {"postman.__execution", true},
      {"postman.weird", false},
      {"other.thing", false},
  };
  for (const auto &[path, has] : paths)
    EXPECT_EQ(selvor::script::postman_path_has_equivalent(path), has) << path;

  EXPECT_EQ(placed_diagnostics(
                selvor::ScriptSyntax::postman,
                "pm.environment.set(\"a\", 1);\npm.environment.frob(\"a\"); // pm.zzz.y\n"
                "var s = \"pm.foo.bar\";\npm.environment.frob(\"b\");\npostman.weird(1);\n"),
            (std::vector<std::string>{"2: no Selvor equivalent: pm.environment.frob",
                                      "5: no Selvor equivalent: postman.weird"}));
}

} // namespace
