/*
 * Parses short scripts with syntaxes that request a fixed list of segments, then inspects the
 * resulting tree and the errors. The parser calls an entry's step again after each segment, and
 * the answer is either the next segment wanted or done. Markers between dollar signs ask for a
 * kind of input, while other segments such as "=" must appear literally. The last test covers the
 * separate JSON entry point, which yields the same expression nodes but accepts a different set of
 * texts.
 */
#include "scrivel/ast/nodes.h"
#include "scrivel/parser/custom_syntax.h"
#include "scrivel/parser/parser.h"
#include "scrivel/types/string_interner.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

// A syntax that asks for the given segments in order, recording what step saw.
CustomSyntaxEntry scripted(const std::vector<std::string> &wanted, std::vector<std::string> *seen,
                           bool scope = false) {
  CustomSyntaxEntry e;
  e.scope_may_be_changed = scope;
  // The list is captured by value because the entry outlives the argument, whereas seen is a plain
  // pointer: it must stay alive for as long as scripts are parsed with the entry, and may be null.
  e.step = [wanted, seen](const std::vector<std::string> &segments, std::string_view,
                          std::shared_ptr<const Dynamic> &) {
    // Overwritten on each call, so after a parse it holds what the last call received.
    if (seen)
      *seen = segments;
    CustomSyntaxStep step;
    // Segment 0 is the keyword, so size minus one counts the segments already read. With {"=>"}
    // the first call has size 1 and asks for wanted[0]; the second has size 2 and reports done.
    if (segments.size() - 1 < wanted.size())
      step.next = wanted[segments.size() - 1];
    else
      step.done = true;
    return step;
  };
  return e;
}

// The options point at the set beside them, so a copy of this struct would still refer to the set
// of the object it was copied from.
struct Syntaxes {
  CustomSyntaxSet set;
  ParseOptions options;
  Syntaxes() { options.custom_syntax = &set; }
};

TEST(CustomSyntax, SegmentsInputsAndTokens) {
  Syntaxes s;
  std::vector<std::string> seen;
  s.set.syntaxes["set"] = scripted({"$ident$", "=", "$expr$", ";"}, &seen);
  auto parsed = parse_script("set x = 1 + 2; y", s.options);
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  ASSERT_EQ(parsed->statements.size(), 2u);
  const CustomExpr &c = parsed->statements[0].expr().custom_expr();
  // An identifier reaches step as its own text, "x", but an expression only as its marker; the
  // node's tokens below keep the marker for both.
  EXPECT_EQ(seen, (std::vector<std::string>{"set", "x", "=", "$expr$", ";"}));
  // The identifier and the expression become inputs; the literal "=" and ";" do not.
  ASSERT_EQ(c.inputs.size(), 2u);
  EXPECT_TRUE(c.inputs[0].is(ExprKind::Variable));
  EXPECT_TRUE(c.inputs[1].is(ExprKind::FnCall));
  std::vector<std::string> tokens;
  tokens.reserve(c.tokens.size());
  for (const auto &t : c.tokens)
    tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"set", "$ident$", "=", "$expr$", ";"}));
  // The syntax consumed the ";" itself, so y starts a new statement without a further separator.
  EXPECT_TRUE(c.self_terminated);
}

TEST(CustomSyntax, ItsTextsAreSharedThroughTheInterner) {
  Syntaxes s;
  StringInterner interner;
  s.options.interner = &interner;
  s.set.syntaxes["set"] = scripted({"$ident$", "=", "$expr$", ";"}, nullptr);
  auto parsed = parse_script("set x = 1; set y = 2; set z = 3;", s.options);
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  const CustomExpr &second = parsed->statements[1].expr().custom_expr();
  const CustomExpr &third = parsed->statements[2].expr().custom_expr();
  ASSERT_EQ(second.tokens.size(), third.tokens.size());
  // Compares the storage and not the characters: equal texts held in separate blocks would fail
  // here.
  for (std::size_t i = 0; i < second.tokens.size(); ++i)
    EXPECT_TRUE(second.tokens[i].same_block(third.tokens[i])) << second.tokens[i].str();
}

TEST(CustomSyntax, LiteralsAndMarkers) {
  Syntaxes s;
  std::vector<std::string> seen;
  s.set.syntaxes["lit"] = scripted({"$int$", "$float$", "$bool$", "$string$", "$block$"}, &seen);
  auto parsed = parse_script("lit 42 1.50 true \"s\" { 1 }", s.options);
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  // Literals are passed on as written, so 1.50 keeps its last zero, but a string comes without its
  // quotes. A block, like an expression, shows up as its marker.
  EXPECT_EQ(seen, (std::vector<std::string>{"lit", "42", "1.50", "true", "s", "$block$"}));
  EXPECT_TRUE(parsed->statements[0].expr().custom_expr().self_terminated);

  // With nothing wanted, the first step call already answers done. The ";" then belongs to the
  // statement and not to the syntax, so the expression is not self-terminated.
  s.set.syntaxes["none"] = scripted({}, nullptr);
  auto empty = parse_script("none;", s.options);
  ASSERT_TRUE(empty);
  const CustomExpr &c = empty->statements[0].expr().custom_expr();
  EXPECT_TRUE(c.inputs.empty());
  EXPECT_FALSE(c.self_terminated);

  // A segment starting with "$$" needs no text in the script: it is stored as a string and becomes
  // the last input.
  s.set.syntaxes["variant"] = scripted({"$$second"}, nullptr);
  auto variant = parse_script("variant", s.options);
  ASSERT_TRUE(variant);
  EXPECT_EQ(variant->statements[0].expr().custom_expr().inputs.back().string_value(), "$$second");
}

TEST(CustomSyntax, Errors) {
  Syntaxes s;
  s.set.syntaxes["arrow"] = scripted({"=>"}, nullptr);
  s.set.syntaxes["num"] = scripted({"$int$"}, nullptr);
  s.set.syntaxes["fun"] = scripted({"$func$"}, nullptr);
  s.set.syntaxes["sym"] = scripted({"$symbol$"}, nullptr);
  struct Case {
    const char *script;
    const char *error;
  };
  // Each position is that of the token that did not fit, such as the ")" in column 7 of the first
  // script, not that of the keyword.
  const Case cases[] = {
      {"arrow )", "Expecting '=>' for 'arrow' expression (line 1, position 7)"},
      {"num x", "Expecting an integer number (line 1, position 5)"},
      {"fun 1", "Expecting '{' or '|' (line 1, position 5)"},
      {"sym x", "Expecting a symbol (line 1, position 5)"},
  };
  for (const Case &c : cases) {
    auto parsed = parse_script(c.script, s.options);
    ASSERT_FALSE(parsed) << c.script;
    EXPECT_EQ(parsed.error().message_with_position(), c.error) << c.script;
  }
}

TEST(CustomSyntax, RawCharactersAndScope) {
  Syntaxes s;
  std::vector<std::string> seen;
  // Each request takes a single character, directly after the keyword and without splitting the
  // text into tokens.
  s.set.syntaxes["raw"] = scripted({"$raw$", "$raw$", "$raw$"}, &seen, true);
  auto parsed = parse_script("let a = 1; raw!@#", s.options);
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  EXPECT_EQ(seen, (std::vector<std::string>{"raw", "!", "@", "#"}));
  const CustomExpr &c = parsed->statements[1].expr().custom_expr();
  // Three raw requests leave one "$raw$" token after the keyword, while step above saw three
  // separate segments.
  ASSERT_EQ(c.tokens.size(), 2u);
  EXPECT_EQ(c.tokens[1], "$raw$");
  EXPECT_TRUE(c.scope_may_be_changed);
}

// An anonymous function is named after its text: a syntax state made afresh by each parse
// still gives the same name, and another state value another one.
TEST(CustomSyntax, AStateInAnAnonymousFunctionNamesItByItsValue) {
  std::int64_t state_value = 7;
  Syntaxes s;
  CustomSyntaxEntry e;
  // The value is captured by reference, so a later change to it reaches the next parse without
  // registering the entry again.
  e.step = [&state_value](const std::vector<std::string> &, std::string_view,
                          std::shared_ptr<const Dynamic> &state) {
    state = std::make_shared<const Dynamic>(Dynamic::from_int(state_value));
    CustomSyntaxStep step;
    step.done = true;
    return step;
  };
  s.set.syntaxes["mark"] = e;
  auto anon_name = [&] {
    auto parsed = parse_script("let f = |x| mark;", s.options);
    EXPECT_TRUE(parsed) << parsed.error().message_with_position();
    // A failed parse gives an empty name, which the check for the "anon$" prefix then rejects.
    return parsed && parsed->functions.size() == 1 ? parsed->functions[0]->name.str()
                                                   : std::string();
  };
  const std::string first = anon_name();
  EXPECT_EQ(first.substr(0, 5), "anon$");
  EXPECT_EQ(anon_name(), first);
  // The script text stays the same, so only the state can make the name differ.
  state_value = 8;
  EXPECT_NE(anon_name(), first);
}

TEST(JsonExpression, ObjectsAndRefusals) {
  auto ok = parse_json_expression(R"({"a": 1, "b": [true, null, -2.5], "c": {}})");
  ASSERT_TRUE(ok) << ok.error().message_with_position();
  ASSERT_TRUE(ok->is(ExprKind::Map));
  EXPECT_EQ(ok->map().entries.size(), 3u);
  // Entry 1 is "b", and its null becomes a unit expression.
  EXPECT_TRUE(ok->map().entries[1].second.list()[1].is(ExprKind::Unit));
  struct Case {
    const char *json;
    const char *error;
  };
  const Case cases[] = {
      {"{a: 1}", "Expecting name of a property (line 1, position 2)"},
      {"{} {}", "Unexpected '#{' (line 1, position 4)"},
      {"{\"a\": `x${1}`}", "Invalid symbol encountered: 'interpolated string' (line 1, position "
                           "7)"},
      {"{\"a\": ()}", "Invalid symbol encountered: '()' (line 1, position 7)"},
  };
  for (const Case &c : cases) {
    auto parsed = parse_json_expression(c.json);
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error().message_with_position(), c.error) << c.json;
  }
  // An object is not required at the top level; an array will do.
  EXPECT_TRUE(parse_json_expression("[1, 2]"));
  // Escapes JSON writers use that scripts do not.
  auto escaped = parse_json_expression(R"({"u": "a\/b\b\f\ud83d\ude00"})");
  ASSERT_TRUE(escaped) << escaped.error().message_with_position();
  EXPECT_EQ(escaped->map().entries[0].second.string_value(), "a/b\b\f\xf0\x9f\x98\x80");
  // Half of a surrogate pair stands for no character, so it is refused.
  EXPECT_FALSE(parse_json_expression(R"({"u": "\ud83d"})"));
  EXPECT_FALSE(parse_script(R"(x = "a\/b";)"));
}

} // namespace
} // namespace scrivel
