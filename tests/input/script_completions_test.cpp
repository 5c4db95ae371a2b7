/*
 * Checks the completion list of script and assertion fields, from the table of rows behind it to
 * the text an accepted row inserts. script_help_catalogue picks the rows for a field and syntax,
 * and script_completion_items filters them by the typed word and adds response paths.
 * ScriptCompletions keeps state between calls: refresh takes the text and caret and opens or shuts
 * the list, rows gives what is shown, and accept gives the insertion for the field and caret last
 * refreshed. The probe tests cover the sample statements handed to the translates callback.
 */
#include "input/script_completions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace selvor;
using namespace selvor::input;
// The domain has a ScriptSyntax of its own, which a batch beside this file can bring in.
using selvor::input::ScriptSyntax;

std::vector<std::string> names(const ScriptCompletions &c, const ScriptCompletions::Context &cx) {
  std::vector<std::string> out;
  for (auto &r : c.rows(cx))
    out.push_back(r.item.entry.name);
  return out;
}

TEST(ScriptCompletions, CataloguesFollowTheFieldAndTheSyntax) {
  // size pins the length of the whole table and first its opening row, so a row added to a
  // catalogue changes the number here, and the index in the Tail cases below too if both phases
  // share it.
  struct Case {
    FieldId field;
    ScriptSyntax syntax;
    size_t size;
    std::string first;
  };
  // Rows nothing runs (type_of, bru.getProcessEnv) are not offered.
  const Case cases[] = {
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Scrivel, 98, "set_header"},
      {field(FieldKind::ScriptTests), ScriptSyntax::Scrivel, 116, "test"},
      {FieldId::scope_script(ScriptPhase::BeforeRequest), ScriptSyntax::Scrivel, 98, "set_header"},
      {FieldId::scope_script(ScriptPhase::AfterResponse), ScriptSyntax::Postman, 60,
       "pm.environment.get"},
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Postman, 55, "pm.environment.get"},
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Bruno, 48, "bru.getEnvVar"},
      {field(FieldKind::ScriptAfterResponse), ScriptSyntax::Bruno, 54, "bru.getEnvVar"},
      {FieldId::at_row(FieldKind::AssertExpression, 0), ScriptSyntax::Postman, 6, "res.status"},
      {FieldId::at_row(FieldKind::AssertOperator, 0), ScriptSyntax::Scrivel, 28, "eq"},
  };
  for (const auto &c : cases) {
    auto cat = script_help_catalogue(c.field, c.syntax);
    ASSERT_TRUE(cat) << field_kind_name(c.field.kind) << c.field.row;
    EXPECT_EQ(cat->size(), c.size) << field_kind_name(c.field.kind) << c.field.row;
    EXPECT_EQ(cat->front().name, c.first);
  }
  EXPECT_FALSE(script_help_catalogue(field(FieldKind::Body), ScriptSyntax::Scrivel));
  auto after = *script_help_catalogue(field(FieldKind::ScriptTests), ScriptSyntax::Scrivel);
  // Index 97 is the 98th of 116 rows, so 97 rows stand before res and 18 after it.
  EXPECT_EQ(after[97].name, "res");
  EXPECT_EQ(after[97].kind, HelpKind::Value);
  // Each phase's own rows follow the rows the two phases share.
  struct Tail {
    FieldKind kind;
    ScriptSyntax syntax;
    // The index of the phase's first own row, and so the number of rows before it: with 43,
    // cat[42] is pm.require and cat[43] is pm.request.url. The Postman pre-request table has 55
    // rows, which leaves 12 of its own.
    size_t at;
    std::string before, from, last;
  };
  const Tail tails[] = {
      {FieldKind::ScriptPreRequest, ScriptSyntax::Postman, 43, "pm.require", "pm.request.url",
       "pm.execution.skipRequest"},
      {FieldKind::ScriptAfterResponse, ScriptSyntax::Postman, 43, "pm.require", "pm.test",
       "pm.response.to.have.jsonSchema"},
      {FieldKind::ScriptPreRequest, ScriptSyntax::Bruno, 37, "JSON.stringify", "req.setUrl",
       "bru.runner.skipRequest"},
      {FieldKind::ScriptAfterResponse, ScriptSyntax::Bruno, 37, "JSON.stringify", "test",
       "res.getUrl"},
  };
  for (const auto &t : tails) {
    auto cat = *script_help_catalogue(field(t.kind), t.syntax);
    EXPECT_EQ(cat[t.at - 1].name, t.before);
    EXPECT_EQ(cat[t.at].name, t.from);
    EXPECT_EQ(cat.back().name, t.last);
  }
}

// Every row of every catalogue says how it is called and what it does.
TEST(ScriptCompletions, EveryRowHasItsSignatureAndDescription) {
  const FieldId fields[] = {field(FieldKind::ScriptPreRequest), field(FieldKind::ScriptTests),
                            FieldId::at_row(FieldKind::AssertExpression, 0),
                            FieldId::at_row(FieldKind::AssertOperator, 0)};
  for (auto syntax : {ScriptSyntax::Scrivel, ScriptSyntax::Postman, ScriptSyntax::Bruno})
    for (const FieldId &f : fields) {
      // A named vector keeps the rows alive for the loop: before C++23, a range-for over a
      // dereferenced temporary does not keep that temporary alive.
      const std::vector<HelpEntry> catalogue = *script_help_catalogue(f, syntax);
      for (const HelpEntry &e : catalogue) {
        EXPECT_FALSE(e.description.empty()) << e.name;
        EXPECT_TRUE(e.signature.starts_with(e.name)) << e.name << ": " << e.signature;
        if (e.kind == HelpKind::Function) {
          EXPECT_NE(e.signature.find('('), std::string::npos) << e.name;
        }
      }
    }
  // The rows the two phases word differently, and the signatures that differ by syntax.
  struct Row {
    FieldKind kind;
    ScriptSyntax syntax;
    std::string name, signature, description;
  };
  // A name can stand in several catalogues with different wording, so each case names its phase
  // and syntax: http has one signature here but two descriptions.
  const Row rows[] = {
      {FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "http",
       "http(#{method, url, headers, form, body})",
       "Send a request of your own \xE2\x80\x94 how a token is fetched before the send"},
      {FieldKind::ScriptTests, ScriptSyntax::Scrivel, "http",
       "http(#{method, url, headers, form, body})",
       "Send an HTTP request from post-response script"},
      {FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "set_var", "set_var(name, value)",
       "Stash a value the request's {{name}} tokens resolve to"},
      {FieldKind::ScriptAfterResponse, ScriptSyntax::Scrivel, "set_var", "set_var(name, value)",
       "Stash a value into the active environment for later requests"},
      {FieldKind::ScriptTests, ScriptSyntax::Scrivel, "random_string", "random_string(length)",
       "Random alphanumerics"},
      {FieldKind::ScriptTests, ScriptSyntax::Scrivel, "test", "test(name, passed)",
       "Record a named check in the response's Tests panel"},
      {FieldKind::ScriptTests, ScriptSyntax::Bruno, "test", "test(name, () => { \xE2\x80\xA6 })",
       "A named test"},
      {FieldKind::ScriptTests, ScriptSyntax::Postman, "pm.sendRequest",
       "pm.sendRequest(req, (err, res) => \xE2\x80\xA6)", "Send another HTTP request"},
      {FieldKind::ScriptPreRequest, ScriptSyntax::Postman, "pm.request.headers.add",
       "pm.request.headers.add({key, value})", "Add a header"},
      {FieldKind::ScriptTests, ScriptSyntax::Bruno, "res.getUrl", "res.getUrl()",
       "Unsupported: response URL is not retained"},
  };
  for (const Row &r : rows) {
    auto cat = *script_help_catalogue(field(r.kind), r.syntax);
    auto it = std::find_if(cat.begin(), cat.end(), [&](auto &e) { return e.name == r.name; });
    ASSERT_NE(it, cat.end()) << r.name;
    EXPECT_EQ(it->signature, r.signature);
    EXPECT_EQ(it->description, r.description);
  }
}

// What a typed word lists, in table order: names that hold it, then rows whose
// description does, interleaved as the table has them.
TEST(ScriptCompletions, TypedWordsListTheirRowsInTableOrder) {
  auto listed = [](FieldKind kind, ScriptSyntax syntax, std::string_view word) {
    std::vector<std::string> out;
    for (auto &i : script_completion_items(*script_help_catalogue(field(kind), syntax), field(kind),
                                           word, {}))
      out.push_back(i.entry.name);
    return out;
  };
  using V = std::vector<std::string>;
  // None of these names holds the word. They are found by description, set_var by "tokens resolve
  // to" and http by "how a token is fetched".
  EXPECT_EQ(listed(FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "token"),
            (V{"set_var", "http", "replace_in"}));
  // Case is ignored, so JSON finds parse_json. data_get comes first although its name lacks the
  // word, since a match by name does not move a row ahead of the table's order.
  EXPECT_EQ(
      listed(FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "JSON"),
      (V{"data_get", "parse_json", "to_json", "json_path", "json_schema_valid", "xml_to_json"}));
  auto var = listed(FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "var");
  ASSERT_FALSE(var.empty());
  EXPECT_EQ(var.front(), "set_var");
  EXPECT_EQ(var.back(), "vars_to_map");
  EXPECT_NE(std::find(var.begin(), var.end(), "env_set"), var.end()); // by its description
  auto has = [](const V &v, const char *name) {
    return std::find(v.begin(), v.end(), name) != v.end();
  };
  auto after = listed(FieldKind::ScriptTests, ScriptSyntax::Scrivel, "");
  auto before = listed(FieldKind::ScriptPreRequest, ScriptSyntax::Scrivel, "");
  EXPECT_TRUE(has(after, "res.status") && has(after, "header"));
  EXPECT_FALSE(has(before, "res.status") || has(before, "header"));
  auto pm_before = listed(FieldKind::ScriptPreRequest, ScriptSyntax::Postman, "request");
  EXPECT_TRUE(has(pm_before, "pm.request.url") && has(pm_before, "pm.execution.skipRequest") &&
              has(pm_before, "pm.sendRequest"));
  // pm.sendRequest may be listed here; the rows that start with pm.request belong to the phase
  // before the send.
  for (auto &name : listed(FieldKind::ScriptTests, ScriptSyntax::Postman, "request"))
    EXPECT_FALSE(name.starts_with("pm.request")) << name;
  auto bru_after = listed(FieldKind::ScriptTests, ScriptSyntax::Bruno, "");
  auto bru_before = listed(FieldKind::ScriptPreRequest, ScriptSyntax::Bruno, "");
  EXPECT_TRUE(has(bru_after, "res.getStatus") && has(bru_after, "test"));
  EXPECT_FALSE(has(bru_after, "req.setHeader") || has(bru_after, "bru.runner.skipRequest"));
  EXPECT_TRUE(has(bru_before, "req.setHeader") && has(bru_before, "bru.runner.skipRequest"));
  EXPECT_FALSE(has(bru_before, "res.getStatus"));
}

TEST(ScriptCompletions, AWordOpensTheListAndAcceptingInsertsACall) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  auto f = field(FieldKind::ScriptPreRequest);
  // The caret is a byte offset: 13 is the end of the text, and the word set_h starts at 8, after
  // "let x = ". The insertion starts at that 8, so that it takes the place of the typed word.
  c.refresh(f, "let x = set_h", 13, cx);
  ASSERT_TRUE(c.open());
  EXPECT_EQ(names(c, cx), std::vector<std::string>{"set_header"});
  auto ins = c.accept(cx, f, 13);
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->start, 8u);
  EXPECT_EQ(ins->text, "set_header(\"x\", \"x\")");
  EXPECT_TRUE(ins->caret_before_last);
  // The only entry that equals the word: nothing left to complete.
  c.refresh(f, "uuid", 4, cx);
  EXPECT_FALSE(c.open());
  // Inside braces the template list applies.
  c.refresh(f, "{{set", 5, cx);
  // The word set alone would match set_header, so it is the open braces that keep this list shut.
  EXPECT_FALSE(c.open());
  c.refresh(field(FieldKind::ScriptTests), ".", 1, cx); // a word that is only a dot counts
  EXPECT_TRUE(c.open());
}

// A name is offered only where one is typed: not for a number, not in a comment or a text.
// Enter takes a row only when the user moved to it or the word begins its name.
TEST(ScriptCompletions, WhereAListOpensAndWhenEnterTakesIt) {
  struct Case {
    const char *text;
    bool open;
    bool enter;
  };
  // The word set_h is put in and out of comments and quotes: once a block comment or a string is
  // closed, or a line break ends a line comment, it counts as code again and the list opens.
  const Case cases[] = {
      {"let total = 1", false, false},
      {"let x = set_h", true, true},
      {"// set the header: set_h", false, false},
      {"/* set_h", false, false},
      {"/* done */ set_h", true, true},
      {"log(\"set_h", false, false},
      {"log('it''s'); set_h", true, true},
      {"x = `set_h", false, false},
      {"// a comment\nset_h", true, true},
      {"let header = 1; header", true, false}, // matches inside set_header: a newline
  };
  const auto f = field(FieldKind::ScriptPreRequest);
  for (const auto &c : cases) {
    // A new list for each case, since a moved selection or an accepted word carries over from one
    // refresh to the next.
    ScriptCompletions list;
    ScriptCompletions::Context cx;
    const std::string_view text = c.text;
    list.refresh(f, text, text.size(), cx);
    EXPECT_EQ(list.open(), c.open) << c.text;
    EXPECT_EQ(list.enter_accepts(cx), c.enter) << c.text;
    if (list.open() && !c.enter) {
      // Moving marks the row as the user's choice, and a refresh with the same text has to keep
      // that mark, or Enter would not take the row just picked.
      list.move_selection(1, cx);
      list.refresh(f, text, text.size(), cx);
      EXPECT_TRUE(list.enter_accepts(cx)) << c.text << ": moved into the list";
    }
  }
}

// A row taken once leaves the list shut on the word it wrote, so that the next Tab leaves the
// cell; a change of the word, or the same word typed elsewhere, opens it again.
TEST(ScriptCompletions, AnAcceptedWordKeepsTheListShutUntilItChanges) {
  struct Case {
    const char *what;
    FieldId field;
    std::string typed;
  };
  // The operator is the sharpest case: accepting eq writes the very word that was typed, and eq
  // also finds neq, gte and lte. The rule that shuts the list on a sole equal entry cannot apply,
  // so only the memory of the accepted word does it.
  const Case cases[] = {
      {"an assertion's expression", FieldId::at_row(FieldKind::AssertExpression, 0), "res.stat"},
      {"a capture's expression", FieldId::at_row(FieldKind::EnvCaptureExpression, 1), "res.stat"},
      {"an assertion's operator", FieldId::at_row(FieldKind::AssertOperator, 0), "eq"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScriptCompletions list;
    ScriptCompletions::Context cx;
    list.refresh(c.field, c.typed, c.typed.size(), cx);
    ASSERT_TRUE(list.open());
    const auto ins = list.accept(cx, c.field, c.typed.size());
    ASSERT_TRUE(ins);
    const std::string written = ins->text;
    list.refresh(c.field, written, written.size(), cx);
    EXPECT_FALSE(list.open()) << written << ": the accepted word opened the list again";
    EXPECT_FALSE(list.accept(cx, c.field, written.size()));
    // One character less is a new word: the list is back.
    const std::string shorter = written.substr(0, written.size() - 1);
    // For the operator this is e. The refresh with it makes the list forget the accepted word,
    // which is why the full word opens the list in the next check and did not in the one before.
    list.refresh(c.field, shorter, shorter.size(), cx);
    EXPECT_TRUE(list.open()) << shorter;
    // The same word typed again after a change is offered again.
    list.refresh(c.field, written, written.size(), cx);
    EXPECT_TRUE(list.open()) << written << " typed again";
  }
  // The accepted word in another row of the same kind is that row's own word.
  ScriptCompletions list;
  ScriptCompletions::Context cx;
  const auto first = FieldId::at_row(FieldKind::AssertExpression, 0);
  list.refresh(first, "res.stat", 8, cx);
  const auto ins = list.accept(cx, first, 8);
  ASSERT_TRUE(ins);
  // The field's row is part of what is remembered: if the word alone were kept, row 1 would stay
  // shut on what row 0 accepted.
  list.refresh(FieldId::at_row(FieldKind::AssertExpression, 1), ins->text, ins->text.size(), cx);
  EXPECT_TRUE(list.open());
}

// Each parameter of an accepted call gets a sample; a blank one none.
TEST(ScriptCompletions, AcceptedCallsTakeSampleArguments) {
  // A parameter as a signature writes it, beside the code that stands for it: an arrow becomes an
  // empty function, a brace group an object, null stays as it is, and a plain name becomes the
  // string "x". No value at all drops the parameter, where an empty string could leave a stray
  // comma.
  const std::pair<const char *, std::optional<std::string>> samples[] = {
      {"() => { … }", "() => {}"}, {"{key, value}", "{key: \"x\", value: \"x\"}"},
      {" null ", "null"},          {" name ", "\"x\""},
      {"   ", std::nullopt},
  };
  for (const auto &[param, sample] : samples)
    EXPECT_EQ(sample_call_argument(param), sample) << param;
  // The parentheses inside the second parameter must not end the argument list early: two
  // parameters go in and two samples come out.
  EXPECT_EQ(script_completion_call_arguments("pm.test(name, () => { … })"), "\"x\", () => {}");
  EXPECT_EQ(script_completion_call_arguments("uuid()"), "");
}

TEST(ScriptCompletions, OperatorsMatchByNameThenDescription) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  auto f = FieldId::at_row(FieldKind::AssertOperator, 0);
  // gte and lte do not hold eq in their names, so it is their descriptions that bring them in.
  c.refresh(f, "eq", 2, cx);
  EXPECT_EQ(names(c, cx), (std::vector<std::string>{"eq", "neq", "gte", "lte"}));
  auto ins = c.accept(cx, f, 2);
  EXPECT_EQ(ins->text, "eq");
  EXPECT_FALSE(ins->caret_before_last);
}

TEST(ScriptCompletions, CheckExpressionsAddTheResponsePathsSorted) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  // res.status and res.statusText are in the catalogue already, so the paths of those names add no
  // second row. res.body.state and res.headers.server do not hold res.st in one piece and drop
  // out.
  cx.response_paths = {{"res.status", "200"},
                       {"res.statusText", "OK"},
                       {"res.stuff.b", "1"},
                       {"res.body.state", "ok"},
                       {"res.headers.server", "nginx"}};
  auto f = FieldId::at_row(FieldKind::AssertExpression, 0);
  c.refresh(f, "res.st", 6, cx);
  // The two check expressions, then the paths not listed yet that match.
  EXPECT_EQ(names(c, cx),
            (std::vector<std::string>{"res.status", "res.statusText", "res.stuff.b"}));
  EXPECT_EQ(c.rows(cx)[2].item.entry.kind, HelpKind::ResponsePath);
}

TEST(ScriptCompletions, ResponsePathsMatchByLabelThenValue) {
  const FieldId f = FieldId::at_row(FieldKind::AssertExpression, 0);
  const std::vector<HelpEntry> catalogue = {{"res.status", "", "", HelpKind::Value}};
  const std::vector<ResponsePath> paths = {{"res.body.environment_id", "e1"},
                                           {"res.body.base_url", "the environment's host"},
                                           {"res.status", "200"},
                                           {"res.body.token", "secret"}};
  struct Row {
    std::string name;
    // 1 when the label holds the word, with start and end as its byte range: "res.body." is 9
    // bytes long, so ENV is found from 9 to 12. 0 when only the value holds it, and the range then
    // stays 0 to 0.
    std::uint8_t match_kind;
    std::size_t start, end;
    bool operator==(const Row &) const = default;
  };
  auto rows = [&](std::string_view word) {
    std::vector<Row> out;
    for (const auto &i : script_completion_items(catalogue, f, word, paths))
      if (i.entry.kind == HelpKind::ResponsePath)
        out.push_back({i.entry.name, i.match_kind, i.match_start, i.match_end});
    return out;
  };
  // Upper-case letters find the lower-cased label, with the matched bytes; a value holding the
  // word offers its path without a range; a path the catalogue already offers comes once.
  EXPECT_EQ(rows("ENV"), (std::vector<Row>{{"res.body.base_url", 0, 0, 0},
                                           {"res.body.environment_id", 1, 9, 12}}));
  // Four paths less res.status, which the catalogue has, leave three.
  EXPECT_EQ(rows("").size(), 3u) << "an empty word offers every path not offered already";
  EXPECT_TRUE(rows("xyz").empty());
}

TEST(ScriptCompletions, ForeignSyntaxRowsTellWhetherTheyTranslate) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  cx.syntax = ScriptSyntax::Postman;
  std::vector<std::string> probes;
  // Plays the translator: it refuses a probe that holds sendRequest and takes the others, so that
  // available has to follow its answer row by row. The probes are copied into strings because a
  // string_view does not own its text.
  cx.translates = [&](std::string_view p) {
    probes.emplace_back(p);
    return p.find("sendRequest") == std::string_view::npos;
  };
  auto f = field(FieldKind::ScriptTests);
  c.refresh(f, "pm.se", 5, cx);
  auto rows = c.rows(cx);
  // Without this check, an empty list would pass the loop below with nothing compared.
  ASSERT_FALSE(rows.empty());
  for (auto &r : rows)
    EXPECT_EQ(r.available, r.item.entry.name != "pm.sendRequest") << r.item.entry.name;
  // The signature is pm.sendRequest(req, (err, res) => …): req becomes the string and the callback
  // one empty function, as the comma inside its parentheses splits nothing.
  EXPECT_NE(std::find(probes.begin(), probes.end(), "pm.sendRequest(\"x\", () => {});"),
            probes.end());
}

// A probe is a whole statement made from a row. A function's signature gets samples in place of
// its parameters, while a value is just its name, and both end in a semicolon. pm.expect also gets
// a closing equal call where its signature trails off, so that the chain is complete.
TEST(ScriptCompletions, ProbeCalls) {
  EXPECT_EQ(
      availability_probe({"pm.expect", "pm.expect(value).to\xE2\x80\xA6", "", HelpKind::Function}),
      "pm.expect(\"x\").to.equal(\"x\");");
  // The comma inside the braces splits nothing, so http gets one argument. With the # in front the
  // group becomes a string, where the plain braces of the next case give an object.
  EXPECT_EQ(availability_probe({"http", "http(#{method, url})", "", HelpKind::Function}),
            "http(\"x\");");
  EXPECT_EQ(availability_probe({"f", "f({a: 1}, null)", "", HelpKind::Function}),
            "f({key: \"x\", value: \"x\"}, null);");
  // Spaces around a parameter are trimmed; a blank one is skipped.
  EXPECT_EQ(availability_probe({"g", "g(cb => 1,  ,  null , key )", "", HelpKind::Function}),
            "g(() => {}, null, \"x\");");
  EXPECT_EQ(availability_probe({"res.status", "res.status", "", HelpKind::Value}), "res.status;");
}

} // namespace
