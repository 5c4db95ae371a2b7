#include "input/script_completions.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::input;

std::vector<std::string> names(const ScriptCompletions &c, const ScriptCompletions::Context &cx) {
  std::vector<std::string> out;
  for (auto &r : c.rows(cx))
    out.push_back(r.item.entry.name);
  return out;
}

TEST(ScriptCompletions, CataloguesFollowTheFieldAndTheSyntax) {
  struct Case {
    FieldId field;
    ScriptSyntax syntax;
    size_t size;
    std::string first;
  };
  const Case cases[] = {
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Scrivel, 99, "set_header"},
      {field(FieldKind::ScriptTests), ScriptSyntax::Scrivel, 117, "test"},
      {FieldId::scope_script(ScriptPhase::BeforeRequest), ScriptSyntax::Scrivel, 99, "set_header"},
      {FieldId::scope_script(ScriptPhase::AfterResponse), ScriptSyntax::Postman, 60,
       "pm.environment.get"},
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Postman, 55, "pm.environment.get"},
      {field(FieldKind::ScriptPreRequest), ScriptSyntax::Bruno, 49, "bru.getEnvVar"},
      {field(FieldKind::ScriptAfterResponse), ScriptSyntax::Bruno, 55, "bru.getEnvVar"},
      {FieldId::at_row(FieldKind::AssertExpression, 0), ScriptSyntax::Postman, 6, "res.status"},
      {FieldId::at_row(FieldKind::AssertOperator, 0), ScriptSyntax::Scrivel, 28, "eq"},
  };
  for (const auto &c : cases) {
    auto cat = script_help_catalogue(c.field, c.syntax);
    ASSERT_TRUE(cat) << field_id_text(c.field);
    EXPECT_EQ(cat->size(), c.size) << field_id_text(c.field);
    EXPECT_EQ(cat->front().name, c.first);
  }
  EXPECT_FALSE(script_help_catalogue(field(FieldKind::Body), ScriptSyntax::Scrivel));
  auto after = *script_help_catalogue(field(FieldKind::ScriptTests), ScriptSyntax::Scrivel);
  EXPECT_EQ(after[98].name, "res");
  EXPECT_EQ(after[98].kind, HelpKind::Value);
  // Each phase's own rows follow the rows the two phases share.
  struct Tail {
    FieldKind kind;
    ScriptSyntax syntax;
    size_t at;
    std::string before, from, last;
  };
  const Tail tails[] = {
      {FieldKind::ScriptPreRequest, ScriptSyntax::Postman, 43, "pm.require", "pm.request.url",
       "pm.execution.skipRequest"},
      {FieldKind::ScriptAfterResponse, ScriptSyntax::Postman, 43, "pm.require", "pm.test",
       "pm.response.to.have.jsonSchema"},
      {FieldKind::ScriptPreRequest, ScriptSyntax::Bruno, 38, "JSON.stringify", "req.setUrl",
       "bru.runner.skipRequest"},
      {FieldKind::ScriptAfterResponse, ScriptSyntax::Bruno, 38, "JSON.stringify", "test",
       "res.getUrl"},
  };
  for (const auto &t : tails) {
    auto cat = *script_help_catalogue(field(t.kind), t.syntax);
    EXPECT_EQ(cat[t.at - 1].name, t.before);
    EXPECT_EQ(cat[t.at].name, t.from);
    EXPECT_EQ(cat.back().name, t.last);
  }
}

TEST(ScriptCompletions, AWordOpensTheListAndAcceptingInsertsACall) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  auto f = field(FieldKind::ScriptPreRequest);
  c.refresh(f, "let x = set_h", 13, cx);
  ASSERT_TRUE(c.open());
  EXPECT_EQ(names(c, cx), std::vector<std::string>{"set_header"});
  auto ins = c.accept(cx, f, 13);
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->start, 8u);
  EXPECT_EQ(ins->text, "set_header()");
  EXPECT_TRUE(ins->caret_before_last);
  // The only entry that equals the word: nothing left to complete.
  c.refresh(f, "uuid", 4, cx);
  EXPECT_FALSE(c.open());
  // Inside braces the template list applies.
  c.refresh(f, "{{set", 5, cx);
  EXPECT_FALSE(c.open());
  c.refresh(field(FieldKind::ScriptTests), ".", 1, cx); // a word that is only a dot counts
  EXPECT_TRUE(c.open());
}

TEST(ScriptCompletions, OperatorsMatchByNameThenDescription) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  auto f = FieldId::at_row(FieldKind::AssertOperator, 0);
  c.refresh(f, "eq", 2, cx);
  EXPECT_EQ(names(c, cx), (std::vector<std::string>{"eq", "neq", "gte", "lte"}));
  auto ins = c.accept(cx, f, 2);
  EXPECT_EQ(ins->text, "eq");
  EXPECT_FALSE(ins->caret_before_last);
}

TEST(ScriptCompletions, CheckExpressionsAddTheResponsePathsSorted) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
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

TEST(ScriptCompletions, ForeignSyntaxRowsTellWhetherTheyTranslate) {
  ScriptCompletions c;
  ScriptCompletions::Context cx;
  cx.syntax = ScriptSyntax::Postman;
  std::vector<std::string> probes;
  cx.translates = [&](std::string_view p) {
    probes.emplace_back(p);
    return p.find("sendRequest") == std::string_view::npos;
  };
  auto f = field(FieldKind::ScriptTests);
  c.refresh(f, "pm.se", 5, cx);
  auto rows = c.rows(cx);
  ASSERT_FALSE(rows.empty());
  for (auto &r : rows)
    EXPECT_EQ(r.available, r.item.entry.name != "pm.sendRequest") << r.item.entry.name;
  EXPECT_NE(std::find(probes.begin(), probes.end(), "pm.sendRequest(\"x\", () => {});"),
            probes.end());
}

TEST(ScriptCompletions, ProbeCalls) {
  EXPECT_EQ(
      availability_probe({"pm.expect", "pm.expect(value).to\xE2\x80\xA6", "", HelpKind::Function}),
      "pm.expect(\"x\").to.equal(\"x\");");
  EXPECT_EQ(availability_probe({"http", "http(#{method, url})", "", HelpKind::Function}),
            "http(\"x\");");
  EXPECT_EQ(availability_probe({"f", "f({a: 1}, null)", "", HelpKind::Function}),
            "f({key: \"x\", value: \"x\"}, null);");
  EXPECT_EQ(availability_probe({"res.status", "res.status", "", HelpKind::Value}), "res.status;");
}

} // namespace
