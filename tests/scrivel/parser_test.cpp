/*
 * Parses short scripts and checks the trees that come out: operator binding, postfix chains, call
 * hashes, variable slots, captures and switch tables. The table-driven tests mostly send text
 * through expr(), which parses it and has shape() flatten the tree into a string to compare. Other
 * tests step into the nodes themselves, or compare the debug text where positions and flags
 * matter. A failed parse in expr() becomes an error string, so it shows up as a mismatch with its
 * message and position. Tests that reach into a tree assert first that the parse succeeded.
 */
#include "scrivel/ast/debug.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/parser/parser.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/string_interner.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

// A compact form of the tree that keeps what these tests look at: calls as name(args),
// chains as Dot(l, r) / Index(l, r), logical operators with their operand lists.
std::string shape(const Expr &e) {
  // Joins the shapes of the items with ", ". An empty out marks the first item, which works
  // because shape() gives each item some text.
  auto list = [](const ExprList &items) {
    std::string out;
    for (const Expr &i : items)
      out += (out.empty() ? "" : ", ") + shape(i);
    return out;
  };
  switch (e.kind()) {
  case ExprKind::IntegerConstant:
    return std::to_string(e.int_value());
  case ExprKind::FloatConstant:
    return fmt_float(e.float_value());
  case ExprKind::BooleanConstant:
    return e.bool_value() ? "true" : "false";
  case ExprKind::StringConstant:
    return "\"" + e.string_value().str() + "\"";
  case ExprKind::Unit:
    return "()";
  case ExprKind::Variable:
    return (e.variable().ns.empty() ? "" : e.variable().ns.text() + "::") + e.variable().name.str();
  case ExprKind::Property:
    return "." + e.property().name.str();
  // Operators are calls too, named after their symbol, so 1 + 2 prints as +(1, 2). The leading dot
  // keeps the method call .b(1) apart from the plain call b(1).
  case ExprKind::FnCall:
  case ExprKind::MethodCall:
    return (e.is(ExprKind::MethodCall) ? "." : "") +
           (e.call().ns.empty() ? "" : e.call().ns.text() + "::") + e.call().name.str() + "(" +
           list(e.call().args) + ")";
  case ExprKind::Dot:
  case ExprKind::Index: {
    // "?" is added before "!", and the expected strings rely on that order, as in Index?!(a, 0).
    // In the chain cases "?" comes from ?. and ?[, and "!" marks an index link that ends its
    // chain.
    std::string flags;
    if (e.extra() & AstFlags::NEGATED)
      flags += "?";
    if (e.extra() & AstFlags::BREAK)
      flags += "!";
    return std::string(e.is(ExprKind::Dot) ? "Dot" : "Index") + flags + "(" +
           shape(e.binary().lhs) + ", " + shape(e.binary().rhs) + ")";
  }
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    return std::string(expr_kind_name(e.kind())) + "(" + list(e.list()) + ")";
  case ExprKind::Array:
    return "[" + list(e.list()) + "]";
  // Other kinds print their name alone, so a test that cares about their children has to look at
  // the node itself.
  default:
    return expr_kind_name(e.kind());
  }
}

std::string expr(std::string_view text) {
  const auto parsed = parse_expression_text(text);
  return parsed ? shape(*parsed) : "error: " + parsed.error().message_with_position();
}

TEST(Parser, Precedence) {
  struct Case {
    const char *text;
    const char *shape;
  };
  // Repeated || collects its operands in one node, even across parentheses. The in operator
  // becomes contains with its operands swapped, and !in wraps that call in a negation. A range
  // without a start gets 0, and one without an end gets unit. A minus directly before the digits
  // is part of the literal, so the smallest 64-bit integer stays an integer; with a blank between
  // them the digits alone are too large, and the result is a float.
  const Case cases[] = {
      {"2 ** 3 ** 2", "**(2, **(3, 2))"},
      {"8 - 3 - 2", "-(-(8, 3), 2)"},
      {"1 + 2 * 3", "+(1, *(2, 3))"},
      {"1 << 2 ** 3", "**(<<(1, 2), 3)"},
      {"a ?? b < c", "<(Coalesce(a, b), c)"},
      {"a .. b + 1", "..(a, +(b, 1))"},
      {"a || b | c", "|(Or(a, b), c)"},
      {"a | b || c", "Or(|(a, b), c)"},
      {"a || b || c", "Or(a, b, c)"},
      {"(a || b) || (c || d)", "Or(a, b, c, d)"},
      {"x in [1, 2]", "contains([1, 2], x)"},
      {"x !in s", "!(contains(s, x))"},
      {"..3", "..(0, 3)"},
      {"(0..)", "..(0, ())"},
      {"-5", "-5"},
      {"+5", "5"},
      {"- -5", "5"},
      {"-x", "-(x)"},
      {"!true", "!(true)"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"- 9223372036854775808", "-9.223372036854776e18"},
      {"(((1)))", "1"},
  };
  // Expectations do not stop the loop, so one wrong row does not hide the rest, and the source
  // text names the row that failed.
  for (const Case &c : cases)
    EXPECT_EQ(expr(c.text), c.shape) << c.text;
}

// Custom operators take their registered precedence against the built-in levels and
// associate to the left; `??` takes a control-flow statement as its right operand.
TEST(Parser, CustomOperatorsAndControlFlowOperands) {
  ParseOptions options;
  // The numbers place each word among the built-in levels, as the rows show: near falls between +
  // and *, loose lies below ||, and tight lies above both << and **.
  options.custom_keywords = {{"near", 160}, {"loose", 20}, {"tight", 250}};
  struct Case {
    const char *text;
    const char *shape;
  };
  const Case cases[] = {
      {"1 + 2 near 3 * 4", "+(1, near(2, *(3, 4)))"},
      {"1 * 2 near 3 + 4", "+(near(*(1, 2), 3), 4)"},
      {"a near b near c", "near(near(a, b), c)"},
      {"a loose b || c", "loose(a, Or(b, c))"},
      {"a || b loose c", "loose(Or(a, b), c)"},
      {"a << b tight c", "<<(a, tight(b, c))"},
      {"a tight b ** c", "**(tight(a, b), c)"},
  };
  for (const Case &c : cases) {
    const auto parsed = parse_expression_text(c.text, options);
    EXPECT_EQ(parsed ? shape(*parsed) : "error: " + parsed.error().message_with_position(), c.shape)
        << c.text;
  }
  // The statement keeps what it returns or throws.
  const Case statements[] = {
      {"x ?? return",
       "Coalesce(Variable(x) @ 1:1, ExprStmtBlock[Return(None, , 1:6)] @ 1:6) @ 1:3"},
      {"x ?? return 1",
       "Coalesce(Variable(x) @ 1:1, ExprStmtBlock[Return(Some(1 @ 1:13), , 1:6)] @ 1:6) @ 1:3"},
      {"x ?? y ?? throw 2", "Coalesce(Variable(x) @ 1:1, Variable(y) @ 1:6, "
                            "ExprStmtBlock[Return(Some(2 @ 1:17), BREAK, 1:11)] @ 1:11) @ 1:3"},
  };
  for (const Case &c : statements) {
    const auto parsed = parse_expression_text(c.text, options);
    ASSERT_TRUE(parsed) << c.text;
    // The debug text is compared because shape() would print only the kind of a statement operand
    // and lose the value it carries.
    EXPECT_EQ(fmt_debug_expr(*parsed, {.pretty = false, .hashes = false}), c.shape) << c.text;
  }
}

// Chains nest to the right: the left side holds the start and the right side holds the rest still
// to be applied. In a[1].b the index 1 is therefore the left side of the following Dot link.
// Parentheses around a leading part change nothing, so (a.b).c equals a.b.c.
TEST(Parser, PostfixChains) {
  struct Case {
    const char *text;
    const char *shape;
  };
  const Case cases[] = {
      {"a.b.c", "Dot(a, Dot(.b, .c))"},
      {"a.b(1).c", "Dot(a, Dot(.b(1), .c))"},
      {"a[1].b", "Index(a, Dot(1, .b))"},
      {"a.b[1]", "Dot(a, Index!(.b, 1))"},
      {"(a.b).c", "Dot(a, Dot(.b, .c))"},
      {"a?.b", "Dot?(a, .b)"},
      {"a?[0]", "Index?!(a, 0)"},
      {"a[1][2]", "Index(a, Index!(1, 2))"},
      {"a[1]?[2]", "Index?(a, Index?!(1, 2))"},
      {"m::n::f(1)", "m::n::f(1)"},
      {"x.type_of()", "Dot(x, .type_of())"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(expr(c.text), c.shape) << c.text;
}

const FnCallExpr &call_of(const Expr &e) { return e.call(); }

TEST(Parser, CallHashes) {
  auto method = parse_expression_text("x.len()");
  ASSERT_TRUE(method);
  const FnCallExpr &len = method->binary().rhs.call();
  // The native hash counts the receiver as an argument and the script hash does not, so x.len() is
  // len with 1 argument for one and with 0 for the other.
  EXPECT_EQ(len.hash.native, function_call_hash("len", 1));
  ASSERT_TRUE(len.hash.has_script);
  EXPECT_EQ(len.hash.script, function_call_hash("len", 0));

  auto print = parse_expression_text("print(1)");
  ASSERT_TRUE(print);
  EXPECT_FALSE(call_of(*print).hash.has_script);
  EXPECT_EQ(call_of(*print).hash.native, function_call_hash("print", 1));

  auto plain = parse_expression_text("f(1, 2,)");
  ASSERT_TRUE(plain);
  // The trailing comma adds no argument.
  EXPECT_EQ(call_of(*plain).args.size(), 2u);
  EXPECT_TRUE(call_of(*plain).hash.has_script);
  // A plain call has no receiver, so both hashes are taken over the same count.
  EXPECT_EQ(call_of(*plain).hash.script, call_of(*plain).hash.native);

  auto plus = parse_expression_text("1 + 2");
  ASSERT_TRUE(plus);
  EXPECT_FALSE(call_of(*plus).hash.has_script);
  EXPECT_EQ(call_of(*plus).op_token.kind(), TokenKind::Plus);

  auto prop = parse_expression_text("x.len");
  ASSERT_TRUE(prop);
  const PropertyAccess &p = prop->binary().rhs.property();
  // The parser prepares both accessor names for a property, whether it is read or written. The
  // getter is hashed with 1 argument and the setter with 2.
  EXPECT_EQ(p.getter.name, "get$len");
  EXPECT_EQ(p.getter.hash, function_call_hash("get$len", 1));
  EXPECT_EQ(p.setter.name, "set$len");
  EXPECT_EQ(p.setter.hash, function_call_hash("set$len", 2));
}

// Names the parser makes again at every use are shared through the compile's interner (it
// stores a text the second time it is offered, so the second and third uses share).
TEST(Parser, RepeatedNamesAreSharedThroughTheInterner) {
  StringInterner interner;
  ParseOptions options;
  options.interner = &interner;
  // Statements 0 to 2 call f, 3 to 5 read len and 6 to 8 call m. Only the second and third of each
  // group are compared, since the first use comes before the text is stored.
  auto parsed = parse_script("f(1); f(2); f(3); a.len; b.len; c.len; x.m(); x.m(); x.m();\n"
                             "let g = |q| q; let h = |q| q; let k = |q| q;",
                             options);
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  const StmtList &st = parsed->statements;
  EXPECT_TRUE(st[1].expr().call().name.same_block(st[2].expr().call().name));
  const auto getter = [&](std::size_t i) { return st[i].expr().binary().rhs.property().getter; };
  const auto setter = [&](std::size_t i) { return st[i].expr().binary().rhs.property().setter; };
  EXPECT_TRUE(getter(4).name.same_block(getter(5).name));
  EXPECT_TRUE(setter(4).name.same_block(setter(5).name));
  const auto method = [&](std::size_t i) { return st[i].expr().binary().rhs.call().name; };
  EXPECT_TRUE(method(7).same_block(method(8)));
  ASSERT_EQ(parsed->functions.size(), 3u);
  EXPECT_TRUE(parsed->functions[1]->params[0].same_block(parsed->functions[2]->params[0]));

  // Without an interner every name is its own string.
  auto plain = parse_script("f(1); f(2);");
  ASSERT_TRUE(plain);
  // The two names are equal as text, so same_block must be comparing storage and not characters.
  EXPECT_FALSE(
      plain->statements[0].expr().call().name.same_block(plain->statements[1].expr().call().name));
}

TEST(Parser, ImportsGiveNamespaceIndices) {
  // Both imports take the name m, so the name alone cannot say which module m::f means. The parser
  // settles it with an index, here 2.
  auto parsed = parse_script("import \"a\" as m; import \"b\" as m; m::f(1)");
  ASSERT_TRUE(parsed);
  const Expr &call = parsed->statements.back().expr();
  EXPECT_EQ(call.call().ns.index, 2u);
}

TEST(Parser, StatementsAndBlocks) {
  // This gives five statements: the if, the call of f, the let, the block and the last b. The
  // definition of f goes to functions instead, and the semicolon after the if block adds no
  // statement.
  auto parsed = parse_script("if x { 1 };\nfn f() { 2 } f();\nlet a = 1; { let b = a; } b");
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  ASSERT_EQ(parsed->statements.size(), 5u);
  EXPECT_TRUE(parsed->statements[0].is(StmtKind::If));
  ASSERT_EQ(parsed->functions.size(), 1u);
  EXPECT_EQ(parsed->functions[0]->name, "f");
  // b is not visible after its block: no frame index.
  const Expr &b = parsed->statements[4].expr();
  EXPECT_EQ(b.extra(), 0);
  EXPECT_EQ(b.variable().index, 0u);
  // The value is read before b is declared: a is the last slot.
  const Stmt &block = parsed->statements[3];
  EXPECT_EQ(block.block().statements[0].var_decl().init.extra(), 1);

  auto jumps = parse_script("loop { break; } loop { break 5; } return; throw \"x\"; do {} until y");
  ASSERT_TRUE(jumps) << jumps.error().message_with_position();
  // The loop body is itself a statement list, so the break is the first statement inside the
  // second loop.
  const Stmt &brk = jumps->statements[1].flow().body.statements[0];
  EXPECT_TRUE(brk.options() & AstFlags::BREAK);
  // Must be an assertion, because the next line dereferences the pointer. A jump without a value
  // gives null, as the plain return below does.
  ASSERT_NE(brk.jump_value(), nullptr);
  EXPECT_EQ(brk.jump_value()->int_value(), 5);
  EXPECT_EQ(jumps->statements[2].jump_value(), nullptr);
  EXPECT_TRUE(jumps->statements[3].options() & AstFlags::BREAK);
  // NEGATED is what marks the until form of the loop.
  EXPECT_TRUE(jumps->statements[4].options() & AstFlags::NEGATED);

  auto try_catch = parse_script("try { a } catch { b } try {} catch (e) { e }");
  ASSERT_TRUE(try_catch);
  // Without a catch variable the expression slot holds unit. With one, the name takes a frame slot
  // of its own, so e inside the handler reads the last slot, 1.
  EXPECT_TRUE(try_catch->statements[0].flow().expr.is(ExprKind::Unit));
  EXPECT_EQ(try_catch->statements[1].flow().branch.statements[0].expr().extra(), 1);

  auto shadow = parse_script("let x = 1; let x = x;");
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->statements[1].var_decl().index, 1u);
  // The initialiser is resolved before the new x is declared, so it reads the first x, which is
  // then the last slot.
  EXPECT_EQ(shadow->statements[1].var_decl().init.extra(), 1);
}

TEST(Parser, MethodDefinitionsAndTypes) {
  // int is stored under the type name i64, and a quoted type name may contain a blank. Both
  // functions named double take no parameters, so only the type of this can make their hashes
  // differ. Neither this nor a trailing comma adds to params.
  auto parsed = parse_script("fn int.double() { this * 2 } fn double() { 0 } fn \"x y\".f(a,) {}");
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  ASSERT_EQ(parsed->functions.size(), 3u);
  EXPECT_EQ(parsed->functions[0]->this_type, "i64");
  EXPECT_NE(parsed->functions[0]->hash, parsed->functions[1]->hash);
  EXPECT_EQ(parsed->functions[2]->this_type, "x y");
  EXPECT_EQ(parsed->functions[2]->params.size(), 1u);
}

TEST(Parser, ClosuresCaptureOuterVariables) {
  auto parsed = parse_script("let z = 1; let f = |x, y| x + y + z + z;");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->functions.size(), 1u);
  const ScriptFnDef &fn = *parsed->functions[0];
  // A captured variable becomes a leading parameter, ahead of the written ones, and is added once
  // although z is used twice. The list is therefore z, x, y.
  ASSERT_EQ(fn.params.size(), 3u);
  EXPECT_EQ(fn.params[0], "z");
  EXPECT_EQ(fn.params[1], "x");
  // That is the 5 characters of anon$ and 16 more.
  EXPECT_EQ(fn.name.size(), 21u);
  EXPECT_EQ(fn.name.view().substr(0, 5), "anon$");
  const Expr &init = parsed->statements[1].var_decl().init;
  // A capturing closure turns into a small block: first a Share of the captured variables, then a
  // curry call with two arguments, the function and z. Currying fills parameters from the front,
  // which is why captures have to come first.
  ASSERT_TRUE(init.is(ExprKind::Stmt));
  const StmtList &parts = init.block().statements;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(parts[0].is(StmtKind::Share));
  EXPECT_EQ(parts[0].share_list().size(), 1u);
  const FnCallExpr &curry = parts[1].expr().call();
  EXPECT_EQ(curry.name, "curry");
  EXPECT_EQ(curry.args.size(), 2u);
  EXPECT_EQ(curry.hash.native, function_call_hash("curry", 2));

  auto pure = parse_script("let f = || 1; let g = | | 2; fn h() {} let k = |x| h(x);");
  ASSERT_TRUE(pure);
  // With nothing to capture, no block is needed and the closure is a plain constant. The
  // definition of h is not a statement, so k is at index 2, and calling h does not count as a
  // capture.
  EXPECT_TRUE(pure->statements[0].var_decl().init.is(ExprKind::ValueConstant));
  EXPECT_TRUE(pure->statements[2].var_decl().init.is(ExprKind::ValueConstant));

  // The same text at another place is another function, also with an empty body.
  for (const char *script : {"let a = || 1;\nlet b = || 1;", "let a = || {};\nlet b = || {};"}) {
    auto twice = parse_script(script);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->functions.size(), 2u) << script;
    EXPECT_NE(twice->functions[0]->name, twice->functions[1]->name) << script;
  }

  // A closure in a closure makes the inner capture a capture of the outer closure too.
  auto nested = parse_script("let w = 1; let f = || { || w };");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->functions.size(), 2u);
  EXPECT_EQ(nested->functions[1]->params.size(), 1u);
  EXPECT_EQ(nested->functions[1]->params[0], "w");
}

TEST(Parser, SwitchCaseTable) {
  // Expressions are numbered by arm, and 1 | 2 shares number 0, so a to e take 0 to 4. The empty
  // range 5..5 still uses number 2 but adds no range, which leaves 5..=5 as the only one, with
  // index 3.
  auto parsed = parse_script("switch x { 1 | 2 => a, 3 => b, 5..5 => c, 5..=5 => d, _ => e }");
  ASSERT_TRUE(parsed) << parsed.error().message_with_position();
  const SwitchCasesCollection &c = parsed->statements[0].switch_stmt().cases;
  EXPECT_EQ(c.expressions.size(), 5u);
  EXPECT_EQ(c.cases.size(), 5u);
  ASSERT_EQ(c.ranges.size(), 1u);
  EXPECT_TRUE(c.ranges[0].inclusive);
  EXPECT_EQ(c.ranges[0].index, 3u);
  ASSERT_TRUE(c.has_def_case);
  EXPECT_EQ(c.def_case, 4u);
  // An arm without a condition holds a boolean constant in its place.
  EXPECT_TRUE(c.expressions[0].lhs.is(ExprKind::BooleanConstant));

  auto same = parse_script("switch x { 1 => a, 1 => b }");
  ASSERT_TRUE(same);
  const auto &cases = same->statements[0].switch_stmt().cases.cases;
  ASSERT_EQ(cases.size(), 1u);
  const auto &arms = cases.begin()->second;
  // A repeated value does not replace the earlier arm. Its single key lists both arms in source
  // order. The copy into a vector lets the comparison work on plain numbers.
  EXPECT_EQ(std::vector<std::size_t>(arms.begin(), arms.end()), (std::vector<std::size_t>{0, 1}));
}

TEST(Parser, InterpolatedStrings) {
  EXPECT_EQ(expr("`${x}`"), "InterpolatedString");
  auto only = parse_expression_text("`${x}`");
  ASSERT_TRUE(only);
  // No empty text parts are added around the expression. Likewise the next string has exactly four
  // parts: a, x, b and y.
  EXPECT_EQ(only->list().size(), 1u);
  auto parts = parse_expression_text("`a${x}b${y}`");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->list().size(), 4u);
  EXPECT_EQ(expr("`plain`"), "\"plain\"");
}

TEST(Parser, DebugTexts) {
  auto parsed = parse_script("return;\nx = 1;\nlet x = 2; x");
  ASSERT_TRUE(parsed);
  // The first flag selects the pretty layout and the second the hashes.
  const DebugTextOptions no_hashes{false, false};
  EXPECT_EQ(fmt_debug_stmt(parsed->statements[0], no_hashes), "Return(None, , 1:1)");
  EXPECT_EQ(fmt_debug_stmt(parsed->statements[1], no_hashes),
            "Assignment((= @ 2:3, BinaryExpr { lhs: Variable(x) @ 2:1, rhs: 1 @ 2:5 }))");
  // #1 is the frame slot, printed because the let before it declares x. The assignment above has
  // no such x, so its variable prints without a slot.
  EXPECT_EQ(fmt_debug_stmt(parsed->statements[3], no_hashes), "Expr(Variable(x #1) @ 3:12)");
  EXPECT_EQ(fmt_debug_expr(Expr::unit({})), "() @ none");
  EXPECT_EQ(fmt_debug_expr(Expr::integer(42, {3, 7})), "42 @ 3:7");
  auto call = parse_expression_text("f(1)");
  ASSERT_TRUE(call);
  // The expected hash is computed here, so the test checks the layout without fixing a number.
  EXPECT_EQ(fmt_debug_expr(*call),
            "FnCallExpr { hash: " + std::to_string(function_call_hash("f", 1)) +
                ", name: \"f\", args: [1 @ 1:3] } @ 1:1");
  // The pretty layout puts each field on its own line with a comma after the last one, and turning
  // hashes off drops the hash field altogether.
  EXPECT_EQ(fmt_debug_expr(*call, {true, false}),
            "FnCallExpr {\n    name: \"f\",\n    args: [\n        1 @ 1:3,\n    ],\n} @ 1:1");

  // A value constant and a syntax's state print the value's own debug text; maps print as
  // maps ("{k: v}"), records with blanks inside their braces.
  Array items;
  items.push_back(Dynamic::from_int(1));
  items.push_back(Dynamic::from_text("a"));
  EXPECT_EQ(fmt_debug_expr(Expr::value(
                std::make_shared<const Dynamic>(Dynamic::from_array(std::move(items))), {2, 4})),
            "[1, \"a\"] @ 2:4");
  auto custom = std::make_unique<CustomExpr>();
  custom->tokens.push_back(ImmutableString("kw"));
  custom->state = std::make_shared<const Dynamic>(Dynamic::from_int(7));
  EXPECT_EQ(fmt_debug_expr(Expr::custom(std::move(custom), {1, 1})),
            "Custom(CustomExpr { inputs: [], tokens: [\"kw\"], state: 7, scope_may_be_changed: "
            "false, self_terminated: false }) @ 1:1");
  auto map = parse_expression_text("#{a: 1, b: x}");
  ASSERT_TRUE(map);
  EXPECT_EQ(fmt_debug_expr(*map),
            "Map{\"a\" @ 1:3: 1 @ 1:6, \"b\" @ 1:9: Variable(x) @ 1:12} @ 1:1");
  EXPECT_EQ(fmt_debug_expr(*map, {true, false}),
            "Map{\n    \"a\" @ 1:3: 1 @ 1:6,\n    \"b\" @ 1:9: Variable(x) @ 1:12,\n} @ 1:1");
  auto sw = parse_script("switch x { 1 => 2, _ => 3 }");
  ASSERT_TRUE(sw);
  // Hashes are on by default and appear as keys in the case table, so the test looks for fragments
  // instead of the whole text. The fragment with [0] shows that the key for 1 leads to expression
  // 0.
  const std::string sw_text = fmt_debug_stmt(sw->statements[0]);
  EXPECT_NE(sw_text.find("cases: {"), std::string::npos) << sw_text;
  EXPECT_NE(sw_text.find(": [0]}, ranges: []"), std::string::npos) << sw_text;
  EXPECT_EQ(sw_text.find("cases: { "), std::string::npos) << sw_text;
}

} // namespace
} // namespace scrivel
