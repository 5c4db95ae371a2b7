/*
 * Checks the conversion of scripts between Postman, Bruno and Scrivel, from single table rows up
 * to whole collections. The first tests feed the replacement tables their own texts, and the chain
 * tests then compare complete conversions with exact expected text. The dispatch tests cover the
 * choice between converting a script and keeping it, and run converted scripts before and after to
 * compare what they show. The last tests walk a collection tree and read the events of a Postman
 * item.
 */
#include "domain/import/postman/postman_import.h"
#include "domain/json/reader.h"
#include "script/run_script.h"
#include "script/translate/import_measure.h"
#include "script/translate/postman/replacement_table.h"
#include "script/translate/postman/reverse_rules.h"
#include "script/translate/postman/rewrite_script.h"
#include "script/translate/postman/script_tree.h"
#include "script/translate/postman/tree_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::postman_script;

// The text a row's pattern matches when it is a literal (escapes removed); nothing otherwise.
std::optional<std::string> literal_of(const std::string &pattern) {
  // Builds the plain text character by character: the pattern pm\.test\( gives "pm.test(". The
  // first sign of real pattern syntax ends the read with nothing.
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      // Only an escaped parenthesis or dot stands for itself here. Any other escape, such as \s or
      // \w, means that the row is no literal.
      if (i + 1 < pattern.size() &&
          std::string_view("().").find(pattern[i + 1]) != std::string_view::npos) {
        // The index moves on to the escaped character, and the loop's own step then passes it, so
        // it is not tested again as a bare one.
        out += pattern[++i];
        continue;
      }
      if (pattern.substr(i, 2) == "\\b")
        return std::nullopt;
      return std::nullopt;
    }
    // A bare dot is not in this list and is taken as a dot, which the pattern matches as well.
    if (std::string_view("$*+?[]^{|}()").find(pattern[i]) != std::string_view::npos)
      return std::nullopt;
    out += pattern[i];
  }
  return out;
}

// Every row: its own text in, its replacement out. Rows that are not literals are sampled by hand.
TEST(ConversionRows, EachRowRewritesItsOwnText) {
  const auto &rows = postman_to_bruno_rules();
  // The count is pinned, so adding or removing a row must change this number too.
  ASSERT_EQ(rows.size(), 183u);
  // These go through the whole of postman_to_bruno, not through one row, so they also show that no
  // other rule takes the text first or rewrites the result.
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"pm.globals.replaceIn(", "bru.interpolate("},
      {"pm.response.to.not.have.status('OK')", "expect(res.statusText).to.not.equal('OK')"},
      {"pm.response.to.have.status(\"OK\")", "expect(res.statusText).to.equal(\"OK\")"},
      {"pm.response.to.not.be.ok", "expect(res.getStatus()).to.not.be.within(200, 299)"},
      {"pm.response.to.be.notFound", "expect(res.getStatus()).to.be.equal(404)"},
      {"pm.response.to.have.not.header(", "expect(res.getHeaders()).to.not.have.property("},
      {"pm.response.to.be.withBody", "expect(res.text).to.not.be.empty"},
      {"pm.response.to.not.be.withBody", "expect(res.text).to.be.empty"},
      {"pm.environment.has(\"k\")",
       "bru.getEnvVar(\"k\") !== undefined && bru.getEnvVar(\"k\") !== null"},
      {"pm.response.statusText", "res.statusText"},
      {"pm.info.eventName", "info.postmanEventName"},
      {"pm.info.iterationCount", "info.iterationCount"},
      {"request.url", "req.getUrl()"},
  };
  int literal_rows = 0;
  for (const ReplacementRule &row : rows) {
    const auto literal = literal_of(row.pattern);
    if (!literal)
      continue;
    ++literal_rows;
    // A literal has no groups to capture, so the whole text must turn into the replacement exactly
    // as the table writes it.
    EXPECT_EQ(replace_code_matches(*literal, row.pattern, row.replacement), row.replacement)
        << row.pattern;
  }
  // Guards the loop itself: if literal_of began to refuse most patterns, the rows would be skipped
  // without a failure and only this count would show it.
  EXPECT_GT(literal_rows, 140);
  for (const auto &[in, out] : samples)
    EXPECT_EQ(postman_to_bruno(in), out) << in;
}

TEST(ConversionRows, ReverseRulesReadTheTableBackwards) {
  const auto &derived = derived_bruno_to_postman_rules();
  // Both sizes are pinned. A change to the forward table can change the number of derived rules,
  // so this count may need to move with the 183 above.
  EXPECT_EQ(derived.size(), 131u);
  EXPECT_EQ(bruno_to_postman_rules().size(), 27u);
  // Each derived rule turns its own Bruno text back into a pm text, longest Bruno text first.
  std::size_t previous = std::string::npos;
  // The Bruno text is recovered from the rule's own pattern, so new derived rules are covered
  // without new cases here.
  for (const ReplacementRule &rule : derived) {
    std::string bruno;
    // Each derived pattern is taken to open with this 11-character group, which keeps a match from
    // starting inside a longer name. Changing that prefix in the rules means changing it here, or
    // the recovered text is wrong.
    const std::string escaped = rule.pattern.substr(std::string("(^|[^\\w.$])").size());
    // Drops each backslash and keeps the character after it, so bru\.getEnvVar\( becomes
    // "bru.getEnvVar(".
    for (std::size_t i = 0; i < escaped.size(); ++i)
      if (escaped[i] != '\\')
        bruno += escaped[i];
      else if (i + 1 < escaped.size())
        bruno += escaped[++i];
    // The lengths may stay equal or fall but not rise. Otherwise a short text could match at the
    // start of a longer one and leave its tail behind. The first rule passes because previous
    // begins at npos.
    EXPECT_LE(bruno.size(), previous) << bruno;
    previous = bruno.size();
    // The text goes through the full conversion, so another rule that took it first would show
    // here as well.
    const std::string postman = bruno_to_postman(bruno);
    EXPECT_TRUE(postman.starts_with("pm.")) << bruno << " -> " << postman;
  }
  EXPECT_EQ(bruno_to_postman("bru.getEnvVar(\"k\")"), "pm.environment.get(\"k\")");
  EXPECT_EQ(bruno_to_postman("expect(res.getStatus()).to.equal(200);"),
            "pm.response.to.have.status(200);");
}

// The derived rules run before the fixed ones, and neither rewrites a call that follows a word
// character, "." or "$".
TEST(ConversionChain, BrunoToPostman) {
  // The setHeader pair marks a limit: a plain value v is rewritten to an upsert, while f(v), with
  // a call inside, leaves the statement as it is. The stringify row shows that the longer form
  // must win, giving text() where a bare getBody gives json().
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bru.getEnvVar(\"a\") !== undefined; bru.getEnvVar(\"b\")",
       "pm.environment.get(\"a\") !== undefined; pm.environment.get(\"b\")"},
      {"mytest(1); obj.expect(2); $test(3); x = test(4);\nexpect(5)",
       "mytest(1); obj.expect(2); $test(3); x = pm.test(4);\npm.expect(5)"},
      {"req.setHeader(\"X\", v);", "pm.request.headers.upsert({ key: \"X\", value: v });"},
      {"req.setHeader(\"X\", f(v));", "req.setHeader(\"X\", f(v));"},
      {"JSON.stringify(res.getBody()); res.getBody().id",
       "pm.response.text(); pm.response.json().id"},
      {"bru.runner.stopExecution();", "pm.setNextRequest(null);"},
      // Where several pm calls give one Bruno text, the one ending in the same member wins.
      {"res.headerList.get(\"a\"); req.headerList.add(h); res.statusText; req.getName()",
       "pm.response.headers.get(\"a\"); pm.request.headers.prepend(h); pm.response.reason(); "
       "pm.info.requestName"},
      {"const a = 1; // nothing of Bruno\n", "const a = 1; // nothing of Bruno\n"},
  };
  for (const auto &[bruno, postman] : cases)
    EXPECT_EQ(bruno_to_postman(bruno), postman) << bruno;
}

// The name only labels a failure; the other two are the script given and the exact text expected,
// white space included.
struct Case {
  const char *name;
  std::string postman;
  std::string bruno;
};

TEST(ConversionChain, PostmanToBruno) {
  // A removed alias declaration leaves its line feed behind, which is why several results open
  // with "\n". With two aliases, r and h, two empty lines remain, and h.get is followed through
  // r.headers to res.headerList.get.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"the postman word first", "postman.setEnvironmentVariable('a', 1);",
       "bru.setEnvVar('a', 1);"},
      {"stop and next request", "pm.setNextRequest(null); pm.setNextRequest('b');",
       "bru.runner.stopExecution(); bru.runner.setNextRequest('b');"},
      {"status by text and by number",
       "pm.response.to.have.status('Created'); pm.response.to.have.status(201);",
       "expect(res.statusText).to.equal('Created'); expect(res.getStatus()).to.equal(201);"},
      {"size then body", "pm.response.size().body", "res.getSize().body"},
      {"strings and comments are left as written",
       "pm.sendRequest(\"https://postman-echo.com/get\", cb); // pm.test(\n",
       "bru.sendRequest(\"https://postman-echo.com/get\", cb); // pm.test(\n"},
      {"request.url only on the request global", "myrequest.url; request.url;",
       "myrequest.url; req.getUrl();"},
      {"legacy tests", "tests[\"ok\"] = responseCode.code === 200;\nnext();",
       "test(\"ok\", function() { expect(Boolean(res.getStatus() === 200)).to.be.true; "
       "});\nnext();"},
      {"a legacy test continued by &&", "tests['a \"b\"'] = x &&\n  y\nz();",
       "test(\"a \\\"b\\\"\", function() { expect(Boolean(x &&\n  y)).to.be.true; });\nz();"},
      {"a comparison is not a legacy test", "tests[\"a\"] == 1;", "tests[\"a\"] == 1;"},
      {"a legacy test whose name holds =",
       "tests[\"status=200\"] = responseCode.code === 200;\nnext();",
       "test(\"status=200\", function() { expect(Boolean(res.getStatus() === 200)).to.be.true; "
       "});\nnext();"},
      {"aliases of pm", "const r = pm.response;\nconst h = r.headers;\nr.json(); h.get('a');",
       "\n\nres.getBody(); res.headerList.get('a');"},
      {"destructured pm", "const { response: resp, environment } = pm;\nenvironment.get('k');",
       "\nbru.getEnvVar('k');"},
      {"legacy globals", "JSON.parse(responseBody); responseTime; responseCode.name;",
       "res.getBody(); res.getResponseTime(); res.statusText;"},
      {"a declared responseBody stops the rewrite", "responseBody; let responseBody = 1;",
       "responseBody; let responseBody = 1;"},
      {"header mutations",
       "pm.request.headers.add({ key: 'a', value: v }); pm.request.headers.upsert(h);",
       "req.setHeader('a', v); req.setHeader(h);"},
      // An alias is removed only when every use of it is reached, wherever it sits.
      {"an alias used in a function declaration",
       "const r = pm.response;\nfunction f() { return r.code; }",
       "\nfunction f() { return res.getStatus(); }"},
      {"an alias in an arrow's expression body",
       "const r = pm.response;\nconst f = () => r.json();", "\nconst f = () => res.getBody();"},
      {"an alias in switch, throw, new and a template",
       "const r = pm.response;\nswitch (r.code) { case 1: throw new Error(`${r.status}`); }",
       "\nswitch (res.getStatus()) { case 1: throw new Error(`${res.statusText}`); }"},
      {"an alias in a shorthand property keeps its key", "const r = pm.response;\nsend({ r });",
       "\nsend({ r: pm.response });"},
      {"an alias inside a class method",
       "const e = pm.environment;\nclass A { m() { e.get('k'); } }",
       "\nclass A { m() { bru.getEnvVar('k'); } }"},
      {"legacy globals in throw and arrow bodies",
       "if (!(responseCode.code === 200)) throw responseBody;\nconst t = () => responseTime;",
       "if (!(res.getStatus() === 200)) throw res.getBody();\nconst t = () => "
       "res.getResponseTime();"},
      {"a legacy global assigned to is left alone", "responseBody = 1; responseTime++;",
       "responseBody = 1; responseTime++;"},
      {"a parameter shadows a legacy global", "const f = (responseBody) => responseBody;",
       "const f = (responseBody) => responseBody;"},
      {"header mutations inside a callback", "run(() => pm.request.headers.upsert(h));",
       "run(() => req.setHeader(h));"},
      {"dots in a status row are dots",
       "pm_response_to_have.status(1); postman_response_to_have.status(1);",
       "pm_response_to_have.status(1); postman_response_to_have.status(1);"},
  };
  // The comparison is exact, so the rows expected to come back unchanged also prove that no rule
  // reached into strings, comments or longer names. An unescaped dot in a status row would match
  // the underscores of pm_response_to_have.
  for (const Case &c : cases)
    EXPECT_EQ(postman_to_bruno(c.postman), c.bruno) << c.name;
}

// A pass that cannot parse its script returns the text unchanged, without a partial rewrite. The
// last check is a valid script with no header change in it, which must come back the same.
TEST(ConversionChain, TreePassesLeaveScriptsWithErrorsAlone) {
  const std::string broken = "const r = pm.response; r.json(;";
  EXPECT_EQ(expand_postman_aliases(broken), broken);
  EXPECT_EQ(rewrite_legacy_response_globals("responseBody(;"), "responseBody(;");
  EXPECT_EQ(rewrite_header_mutations("x;"), "x;");
}

TEST(ConversionChain, TreePassesWalkDeepTreesWithoutRecursion) {
  // Puts one use of the alias r inside 2000 nested arrays, deep enough to strain a walk that
  // called itself for each level.
  std::string deep = "const r = pm.response;\nx(";
  for (int i = 0; i < 2000; ++i)
    deep += "[";
  deep += "r";
  for (int i = 0; i < 2000; ++i)
    deep += "]";
  deep += ");";
  // Either every use is rewritten or the declaration stays; never a removed alias still used.
  const std::string out = expand_postman_aliases(deep);
  // A rewritten use would read "pm.response]", so "r]" can remain only where the alias itself is
  // still used. That is allowed only if the whole script came back untouched. The message is cut
  // to 40 characters because the text is thousands long.
  EXPECT_TRUE(out == deep || out.find("r]") == std::string::npos) << out.substr(0, 40);
}

// A conversion is all or nothing: if a member without a counterpart is left over, the script keeps
// its old text and its old syntax, and the call returns false.
TEST(ConversionDispatch, KeepsWhatWouldNotStandOnItsOwn) {
  struct Row {
    const char *name;
    ScriptSyntax from;
    std::string code;
    ScriptSyntax to;
    bool converted;
    std::string result;
  };
  // The same pm.visualizer script is refused for both targets, Bruno and Scrivel. A script already
  // in Scrivel is refused as well, since nothing converts from it.
  const std::vector<Row> rows = {
      {"scrivel is never converted", ScriptSyntax::scrivel, "let a = 1;", ScriptSyntax::bruno,
       false, "let a = 1;"},
      {"postman to bruno", ScriptSyntax::postman, "pm.environment.get('a');", ScriptSyntax::bruno,
       true, "bru.getEnvVar('a');"},
      {"a pm member without a Bruno form keeps the script", ScriptSyntax::postman,
       "pm.visualizer.set(t);", ScriptSyntax::bruno, false, "pm.visualizer.set(t);"},
      {"bruno to postman", ScriptSyntax::bruno, "bru.setVar('a', 1);", ScriptSyntax::postman, true,
       "pm.variables.set('a', 1);"},
      {"a bru member left keeps the script", ScriptSyntax::bruno, "bru.sleep(1);",
       ScriptSyntax::postman, false, "bru.sleep(1);"},
      {"bruno to scrivel", ScriptSyntax::bruno, "bru.setVar('a', 1);", ScriptSyntax::scrivel, true,
       "bru_set_var(\"a\", 1);\n"},
      {"a marker keeps a bruno script", ScriptSyntax::bruno, "debugger;", ScriptSyntax::scrivel,
       false, "debugger;"},
      {"a postman script still needing pm is kept", ScriptSyntax::postman, "pm.visualizer.set(t);",
       ScriptSyntax::scrivel, false, "pm.visualizer.set(t);"},
      {"a postman test becomes Scrivel", ScriptSyntax::postman, "pm.test('t', () => {});",
       ScriptSyntax::scrivel, true, "pm_test(\"t\", || {\n    ()\n});\n"},
  };
  for (const Row &row : rows) {
    RuntimeScript script;
    script.code = row.code;
    script.syntax = row.from;
    // This call changes the script in place, so the two checks after it must come later.
    EXPECT_EQ(rewrite_postman_script(script, row.to), row.converted) << row.name;
    EXPECT_EQ(script.code, row.result) << row.name;
    // Code and syntax have to move together: a kept script marked with the new syntax would be
    // read as the wrong language.
    EXPECT_EQ(script.syntax, row.converted ? row.to : row.from) << row.name;
  }
}

// What a run shows: console lines, test rows and the error.
std::string run_outcome(const ScriptRun &run) {
  // Local variables are listed too, so a difference there counts even when nothing was logged. The
  // pending request changes are not part of the text.
  std::string out;
  for (const auto &l : run.result.console_lines)
    out += "log " + l + "\n";
  for (const auto &t : run.result.test_results)
    out += "test " + t.name + (t.passed ? " passed" : " failed " + t.error.value_or("")) + "\n";
  for (const auto &e : run.result.locals.entries())
    out += "var " + e.first + "=" + e.second + "\n";
  // A run without an error ends in "error none", so a failure on one side only makes the two texts
  // differ.
  return out + "error " + run.result.error.value_or("none");
}

// A script converted to Scrivel runs as it ran in its own syntax; one that would not is kept.
TEST(ConversionDispatch, AScriptConvertedToScrivelRunsAsBefore) {
  struct Row {
    const char *name;
    ScriptSyntax from;
    const char *code;
    bool converted;
  };
  // The rows marked false are scripts whose meaning could shift. In the shared array, b and a are
  // one array, so JavaScript logs 2 after the push; a target that copied it would log 1.
  const Row rows[] = {
      {"pm as a plain name", ScriptSyntax::postman, "pm.expect(pm.response.code).to.eql(200);",
       false},
      {"pm read in a test", ScriptSyntax::postman,
       "pm.test('code', () => { pm.expect(pm.response.code).to.equal(200); });", false},
      {"a Postman test without pm", ScriptSyntax::postman,
       "pm.test('t', () => { pm.expect(1 + 1).to.eql(2); });", true},
      {"a Postman-only helper", ScriptSyntax::postman, "console.log((12).isEven());", false},
      {"a shared array", ScriptSyntax::postman,
       "const a = [1]; const b = a; b.push(2); console.log(a.length);", false},
      {"a shared object", ScriptSyntax::bruno,
       "const o = {x: 1}; const q = o; q.x = 5; console.log(o.x);", false},
      {"a shared object through a function", ScriptSyntax::bruno,
       "function g(p) { p.q = 1; } const o = {}; g(o); console.log(o.q);", false},
      {"an index store", ScriptSyntax::bruno,
       "const o = {}; const q = o; q['y'] = 2; console.log(o.y);", false},
      {"Bruno's req methods", ScriptSyntax::bruno, "console.log(req.getMethod());", false},
      {"Bruno's res methods", ScriptSyntax::bruno, "console.log(res.getStatus());", false},
      {"a legacy Postman global", ScriptSyntax::postman, "console.log(responseCode.code);", false},
      {"a library Postman scripts find bound", ScriptSyntax::postman,
       "console.log(moment !== undefined);", false},
      {"an undeclared name JavaScript reads as undefined", ScriptSyntax::bruno,
       "console.log(typeof nothing);", false},
      {"a Postman catch", ScriptSyntax::postman,
       "try { throw new Error('x'); } catch (e) { console.log(e.message, e.name); }", true},
      {"a Postman catch of JSON.parse, whose error follows the syntax", ScriptSyntax::postman,
       "try { JSON.parse('x'); } catch (e) { console.log(e.message, e.name); }", false},
      {"a Bruno catch, whose text follows the syntax", ScriptSyntax::bruno,
       "try { null.foo; } catch (e) { console.log(e.message); }", false},
      {"Bruno variables", ScriptSyntax::bruno,
       "bru.setVar('a', 'x'); console.log(bru.getVar('a'));", true},
      {"plain values", ScriptSyntax::bruno,
       "const a = [3, 1, 2].map(x => x * 2); console.log(a.length, 'ab'.toUpperCase());", true},
  };
  for (const Row &row : rows) {
    RuntimeScript script{ScriptKind::after_response, row.code, row.from};
    std::string why;
    // The reason for a refusal is collected in why and printed when a row expected to convert was
    // kept.
    const bool converted = rewrite_postman_script(script, ScriptSyntax::scrivel, &why);
    EXPECT_EQ(converted, row.converted) << row.name << ": " << (converted ? script.code : why);
    // A kept script has no converted text to run, so for those rows the refusal is the whole
    // check.
    if (!converted)
      continue;
    // Uses row.code because script.code already holds the converted text. Neither run is given a
    // response, so run_script supplies the same 200 response to both and the outcomes can be
    // compared.
    const ScriptRun before =
        run_script(row.code, ScriptKind::after_response, nullptr, {}, row.from);
    const ScriptRun after = run_script(script.code, ScriptKind::after_response);
    EXPECT_EQ(run_outcome(after), run_outcome(before)) << row.name << ":\n" << script.code;
  }
}

TEST(ConversionTree, CountsFoldersBeforeChildrenAndSkipsWhatIsNotTaken) {
  // Wraps a list of scripts in a request node, so that the tree below can be written in place.
  auto request = [](std::vector<RuntimeScript> scripts) {
    RequestItem item;
    item.request.runtime.scripts = std::move(scripts);
    return CollectionNode(item);
  };
  // One script for each outcome: this one converts, stuck is tried and kept, and blank and own are
  // not counted at all.
  const RuntimeScript postman{ScriptKind::tests, "pm.environment.get('a');", ScriptSyntax::postman};
  const RuntimeScript stuck{ScriptKind::tests, "pm.visualizer.set(t);", ScriptSyntax::postman};
  const RuntimeScript blank{ScriptKind::tests, "  \n", ScriptSyntax::postman};
  const RuntimeScript own{ScriptKind::tests, "let a = 1;", ScriptSyntax::scrivel};
  // The tree is built from the inside out, because a folder placed in its parent's children is a
  // copy, and later changes to inner would not reach it.
  FolderNode inner;
  inner.runtime.scripts = {postman};
  inner.children = {request({stuck, blank})};
  FolderNode outer;
  outer.runtime.scripts = {postman, own};
  outer.children = {CollectionNode(inner), request({postman})};
  std::vector<CollectionNode> nodes = {CollectionNode(outer)};
  // The first number counts the converted scripts and the second the kept ones. The postman script
  // sits in the outer folder, the inner folder and one request, which makes 3; stuck makes the 1.
  EXPECT_EQ(count_script_translation_results(nodes, ScriptSyntax::bruno),
            (std::pair<std::uint64_t, std::uint64_t>{3, 1}));
  // The scripts are rewritten in the tree itself. The check reads through nodes because outer is a
  // separate copy that keeps its old text.
  EXPECT_EQ(std::get<FolderNode>(nodes[0]).runtime.scripts[0].code, "bru.getEnvVar('a');");
  // Converted scripts are in the target syntax now: a second run takes only the kept one.
  EXPECT_EQ(count_script_translation_results(nodes, ScriptSyntax::bruno),
            (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
}

// The Postman importer's own road: the events of an item, measured by the script host.
TEST(ConversionTree, PostmanEventsBecomeScriptsInTheirOwnText) {
  // The events vary in form on purpose: a listen name with spaces and capitals, exec as one string
  // or as a list of lines, a blank script and an empty listen name.
  const JsonValue item =
      parse_json(
          R"({"event": [{"listen": " PRE-Request ", "script": {"exec": "pm.variables.set('a', 1);"}},
                               {"listen": "test", "script": {"exec": ["debugger;", "debugger;"]}},
                               {"listen": "test", "script": {"exec": " \n "}},
                               {"listen": "", "script": {"exec": "x();"}}]})")
          .value();
  const importing::PostmanScripts t =
      importing::postman_scripts(item, import_script::import_script_measurer());
  // Four events give three scripts. This must be an assertion that stops the test, since the lines
  // below read the entries 0 to 2.
  ASSERT_EQ(t.runtime.scripts.size(), 3u);
  EXPECT_EQ(t.measure.scripts, 3u);
  EXPECT_EQ(t.runtime.scripts[0].kind, ScriptKind::before_request);
  EXPECT_EQ(t.runtime.scripts[0].code, "pm.variables.set('a', 1);");
  EXPECT_EQ(t.runtime.scripts[1].kind, ScriptKind::tests);
  EXPECT_EQ(t.runtime.scripts[1].syntax, ScriptSyntax::postman);
  // The two exec lines are joined by a line feed, with none at the end.
  EXPECT_EQ(t.runtime.scripts[1].code, "debugger;\ndebugger;");
  EXPECT_EQ(t.runtime.scripts[2].kind, ScriptKind::tests);
  // Two marker lines and two diagnostics.
  EXPECT_EQ(t.measure.attention_lines, 4u);
  // The two notes stand beside four attention lines, so the measure counts lines and notes
  // separately.
  EXPECT_EQ(t.measure.notes.size(), 2u);
}

} // namespace
