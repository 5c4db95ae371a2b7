/*
 * Parses small scripts, runs the optimizer over the tree and compares what is left with an exact
 * debug text. No engine takes part: the hooks below answer the questions the optimizer asks about
 * operators, native functions and the caller's values. Most tests go through optimized(), which
 * parses, optimizes at a level and prints the statements. Where the printed tree would not show
 * enough, a test calls optimize_script itself and looks into the nodes.
 */
#include "scrivel/ast/debug.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/optimizer/optimizer.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

// Stands in for the evaluator's built-in operators: integer + - * and == only.
OptimizerHooks integer_hooks() {
  OptimizerHooks hooks;
  hooks.fold_operator = [](std::string_view op, TokenKind, const Expr &a,
                           const Expr &b) -> std::optional<Expr> {
    // An empty answer means "cannot fold", and the call then stays in the tree. So 1 + cfg.list
    // keeps its + further down, as its right side is an array.
    if (!a.is(ExprKind::IntegerConstant) || !b.is(ExprKind::IntegerConstant))
      return std::nullopt;
    const std::int64_t x = a.int_value(), y = b.int_value();
    // The result carries no position. The optimizer supplies it: 1 + 2 becomes 3 at 1:3, the place
    // of the operator.
    if (op == "+")
      return Expr::integer(x + y, {});
    if (op == "-")
      return Expr::integer(x - y, {});
    if (op == "*")
      return Expr::integer(x * y, {});
    if (op == "==")
      return Expr::boolean(x == y, {});
    return std::nullopt;
  };
  hooks.call_pure_fn = [](std::string_view name,
                          std::span<const Expr> args) -> std::optional<Expr> {
    // The one function this hook agrees to call early. Another name, argument count or argument
    // kind gets an empty answer, so the call is left for run time.
    if (name == "double" && args.size() == 1 && args[0].is(ExprKind::IntegerConstant))
      return Expr::integer(2 * args[0].int_value(), {});
    return std::nullopt;
  };
  return hooks;
}

// The optimized statements' debug texts, one per line, without hashes.
std::string optimized(std::string_view script, unsigned level = 1,
                      const OptimizerHooks &hooks = integer_hooks()) {
  auto parsed = parse_script(script);
  // A script that does not parse gives its error as text, so the comparison fails with a readable
  // message instead of reading a missing tree.
  if (!parsed)
    return "error: " + parsed.error().message_with_position();
  optimize_script(*parsed, level, hooks);
  // A script optimized away completely gives an empty string, which is what "while false { x(); }"
  // expects.
  std::string out;
  for (const Stmt &s : parsed->statements)
    out += (out.empty() ? "" : "\n") + fmt_debug_stmt(s, {false, false});
  return out;
}

// A script and its whole expected debug text. Positions are line:column in the script, counted
// from 1, so changing a space in a script also changes its tree text.
struct TreeCase {
  const char *script;
  const char *tree;
};

// Uses the integer hooks only. A test that needs other hooks has to loop over its cases itself.
void expect_trees(std::initializer_list<TreeCase> cases, unsigned level = 1) {
  for (const TreeCase &c : cases)
    EXPECT_EQ(optimized(c.script, level), c.tree) << c.script;
}

// The + call survives with both arguments; at level 1 the same script is a single 3.
TEST(Optimizer, LevelZeroChangesNothing) {
  EXPECT_EQ(optimized("1 + 2", 0), "Expr(FnCallExpr { name: \"+\", args: [1 @ 1:1, 2 @ 1:5], "
                                   "op_token: Plus } @ 1:3)");
}

// Only names declared const are replaced: const x = 2 turns x * 5 into 10, while let x = 2 leaves
// the multiplication, since a let variable may change. In a chain of && a false ends the chain, so
// y goes, but f() and x before it stay because they are still evaluated first.
TEST(Optimizer, FoldsConstants) {
  // Negative indexes count from the end: -5 on the five characters of "hello" is position 0, 'h'.
  // Indexing an integer reads one bit: 5 is binary 101, so bit 0 is true, and -1 has every bit
  // set, so its last bit is true too.
  expect_trees({
      {"1 + 2", "Expr(3 @ 1:3)"},
      {"const x = 2; x * 5", "Var((\"x\" @ 1:7, 2 @ 1:11, None), CONSTANT, 1:1)\nExpr(10 @ 1:16)"},
      {"let x = 2; x * 5", "Var((\"x\" @ 1:5, 2 @ 1:9, None), , 1:1)\nFnCall(FnCallExpr { name: "
                           "\"*\", args: [Variable(x #1) @ 1:12, 5 @ 1:16], op_token: Multiply "
                           "}, 1:14)"},
      {"!true", "Expr(false @ 1:2)"},
      {"`a${()}b`", "Expr(\"ab\" @ 1:1)"},
      {"[1, 2, 3][-1]", "Expr(3 @ 1:1)"},
      {"\"hello\"[1]", "Expr('e' @ 1:1)"},
      {"\"hello\"[-5]", "Expr('h' @ 1:1)"},
      {"5[0]", "Expr(true @ 1:1)"},
      {"-1[-1]", "Expr(true @ 1:1)"},
      {"#{a: 1}.a", "Expr(1 @ 1:1)"},
      {"#{a: 1}.b", "Expr(() @ 1:1)"},
      {"type_of(1)", "Expr(\"i64\" @ 1:1)"},
      {"f() && false && y", "Expr(And(FnCallExpr { name: \"f\", args: [] } @ 1:1, false @ 1:8) @ "
                            "1:5)"},
      {"x && false && y", "Expr(And(Variable(x) @ 1:1, false @ 1:6) @ 1:3)"},
      {"true && x", "Expr(Variable(x) @ 1:9)"},
      {"false || x", "Expr(Variable(x) @ 1:10)"},
      {"() ?? 5 ?? x", "Expr(5 @ 1:7)"},
      {"() ?? ()", "Expr(() @ 1:4)"},
  });
  // Out of range: left for the run to fail.
  EXPECT_EQ(optimized("[1, 2, 3][3]"), "Expr(Index { lhs: Array[1 @ 1:2, 2 @ 1:5, 3 @ 1:8] @ "
                                       "1:1, rhs: 3 @ 1:11, options: BREAK } @ 1:10)");
}

// A trailing return becomes its bare value, or a Noop when it has none, and statements after it
// are dropped. A throw stays, as it must still fail. Nested ifs without else parts merge into one
// And condition. The compound form needs the target itself as the left operand: x = x + 1 + 2 is
// refused because the left side of its outer + is x + 1.
TEST(Optimizer, StatementRules) {
  expect_trees({
      {"while false { x(); }", ""},
      {"while true { x(); }", "While(FlowControl { expr: () @ 1:7, body: Block[FnCall(FnCallExpr "
                              "{ name: \"x\", args: [] }, 1:14)] @ 1:12-19, branch: Block[] }, "
                              "1:1)"},
      {"x = x + 1;", "Assignment((OpAssignment { op_assign: PlusAssign, op_assign_syntax: \"+=\", "
                     "op: Plus, op_syntax: \"+\", pos: 1:7 }, BinaryExpr { lhs: Variable(x) @ "
                     "1:1, rhs: 1 @ 1:9 }))"},
      {"return 42;", "Expr(42 @ 1:8)"},
      {"f(); return; g();", "FnCall(FnCallExpr { name: \"f\", args: [] }, 1:1)\nNoop(1:6)"},
      {"if x { if y { f() } }", "If(FlowControl { expr: And(Variable(x) @ 1:4, Variable(y) @ "
                                "1:11) @ 1:1, body: Block[FnCall(FnCallExpr { name: \"f\", args: "
                                "[] }, 1:15)] @ 1:13-19, branch: Block[] }, 1:1)"},
      {"if true { f() } else { g() }", "FnCall(FnCallExpr { name: \"f\", args: [] }, 1:11)"},
      // The try block's value is the script's value; before another statement it goes.
      {"try { 1; } catch { f() }", "Expr(1 @ 1:7)"},
      {"try { 1; } catch { f() } g()", "FnCall(FnCallExpr { name: \"g\", args: [] }, 1:26)"},
      // No default arm: never pure, so it stays.
      {"switch x { 1 => 2, 3 => 4 }; f()",
       "Switch((Variable(x) @ 1:8, SwitchCasesCollection { expressions: [BinaryExpr { lhs: true @ "
       "none, rhs: 2 @ 1:17 }, BinaryExpr { lhs: true @ none, rhs: 4 @ 1:25 }], cases: {[0], [1]"
       "}, ranges: [], def_case: None }), 1:1)\nFnCall(FnCallExpr { name: \"f\", args: [] }, "
       "1:30)"},
      {"switch x { 1 => g(), _ => 4 }; f()",
       "Switch((Variable(x) @ 1:8, SwitchCasesCollection { expressions: [BinaryExpr { lhs: true @ "
       "none, rhs: FnCallExpr { name: \"g\", args: [] } @ 1:17 }, BinaryExpr { lhs: true @ none, "
       "rhs: 4 @ 1:27 }], cases: {[0]}, ranges: [], def_case: Some(1) }), "
       "1:1)\nFnCall(FnCallExpr "
       "{ name: \"f\", args: [] }, 1:32)"},
      {"throw 1;", "Return(Some(1 @ 1:7), BREAK, 1:1)"},
  });
  // Assignments that do not have the compound shape stay plain.
  for (const char *plain : {"x = y + x;", "x = m::x + 1;", "x = x + 1 + 2;"})
    EXPECT_NE(optimized(plain).find("= @"), std::string::npos) << plain;
}

// Inside the block the argument is 1, placed at 1:18 where the name was read. After the block the
// same call still reads the variable c, since the constant ended with its block.
TEST(Optimizer, ConstantsAreKnownOnlyInTheirBlock) {
  EXPECT_EQ(optimized("{ const c = 1; f(c); } f(c);"),
            "Block(Block[Var((\"c\" @ 1:9, 1 @ 1:13, None), CONSTANT, 1:3), FnCall(FnCallExpr { "
            "name: \"f\", args: [1 @ 1:18] }, 1:16)] @ 1:1-22)\nFnCall(FnCallExpr { name: \"f\", "
            "args: [Variable(c) @ 1:26] }, 1:24)");
  // After eval the scope may hold anything: no substitution.
  EXPECT_EQ(optimized("const c = 1; eval(\"c = 2\"); f(c)").find("args: [1 @"), std::string::npos);
}

TEST(Optimizer, ClosureConstantsStayFunctionPointers) {
  auto parsed = parse_script("const f = |x| x * 2; a.map(f)");
  ASSERT_TRUE(parsed);
  optimize_script(*parsed, 1, integer_hooks());
  // The last statement is the method call: a Dot node with the call on its right side. The
  // receiver is not among the call's arguments, so args[0] is f.
  const Expr &call = parsed->statements.back().expr();
  ASSERT_TRUE(call.is(ExprKind::Dot));
  const Expr &arg = call.binary().rhs.call().args[0];
  ASSERT_TRUE(arg.is(ExprKind::ValueConstant));
  // The constant must refer to the very definition the parser listed, not merely to a function
  // with the same name.
  EXPECT_EQ(arg.constant_fn_def(), parsed->functions[0]);
}

TEST(Optimizer, EntriesOfTheCallersReadOnlyMapsAreFolded) {
  ScriptMap map;
  map.get_or_insert("a") = Dynamic::from_int(7);
  Array list;
  list.push_back(Dynamic::from_int(1));
  map.get_or_insert("list") = Dynamic::from_array(std::move(list));
  ScriptMap sub;
  sub.get_or_insert("x") = Dynamic::from_int(1);
  map.get_or_insert("sub") = Dynamic::from_map(std::move(sub));
  // The hook below hands out pointers to these two values, so they have to outlive every optimize
  // run of this test.
  const Dynamic cfg = Dynamic::from_map(std::move(map));
  const Dynamic number = Dynamic::from_int(3);
  OptimizerHooks hooks = integer_hooks();
  // A null pointer says the caller has no such value, and the name stays a variable. A plain
  // number is replaced as well: cfg.a + n folds as 7 + 3 to 10. In n.a, where n is no map, the
  // whole expression is left as written.
  hooks.outer_value = [&](std::string_view name) -> const Dynamic * {
    return name == "cfg" ? &cfg : name == "n" ? &number : nullptr;
  };
  const TreeCase cases[] = {
      {"cfg.a + n", "Expr(10 @ 1:7)"},
      // An entry, or unit for a missing one, stands where the map's name stood.
      {"cfg[\"a\"]", "Expr(7 @ 1:1)"},
      {"cfg.b", "Expr(() @ 1:1)"},
      {"cfg.list", "Expr([1] @ 1:1)"},
      // A constant that holds one of its maps is read in turn, at the constant's place.
      {"const m = cfg.sub; [m.x, m[\"x\"], m.y]", "Var((\"m\" @ 1:7, #{\"x\": 1} @ 1:11, None), "
                                                  "CONSTANT, 1:1)\nExpr(Array[1 @ 1:21, 1 @ 1:26, "
                                                  "() @ 1:34] @ 1:20)"},
      {"1 + cfg.list", "FnCall(FnCallExpr { name: \"+\", args: [1 @ 1:1, [1] @ 1:5], op_token: "
                       "Plus }, 1:3)"},
      // A constant array matches no literal case: the default decides.
      {"switch cfg.list { 1 => f(), _ => g() }",
       "FnCall(FnCallExpr { name: \"g\", args: [] }, 1:34)"},
      // A script's own name hides the caller's.
      {"let cfg = 1; cfg.a",
       "Var((\"cfg\" @ 1:5, 1 @ 1:11, None), , 1:1)\nExpr(Dot { lhs: Variable(cfg #1) @ 1:14, "
       "rhs: Property(a) @ 1:18 } @ 1:17)"},
      {"n.a", "Expr(Dot { lhs: Variable(n) @ 1:1, rhs: Property(a) @ 1:3 } @ 1:2)"},
  };
  for (const TreeCase &c : cases)
    EXPECT_EQ(optimized(c.script, 1, hooks), c.tree) << c.script;
}

TEST(Optimizer, LevelTwoCallsOnlyWhatTheEngineCallsPure) {
  // Level 2 asks the hook and gets 2 * 21 = 42; level 1 leaves the call alone even though its
  // argument is constant.
  EXPECT_EQ(optimized("double(21)", 2), "Expr(42 @ 1:1)");
  EXPECT_EQ(optimized("double(21)", 1),
            "FnCall(FnCallExpr { name: \"double\", args: [21 @ 1:8] }, 1:1)");
  // A script function of that name and arity shadows the native one.
  EXPECT_EQ(optimized("fn double(x) { x } double(21)", 2),
            "FnCall(FnCallExpr { name: \"double\", args: [21 @ 1:27] }, 1:20)");
  // The call stays because the hook declines print, yet its argument is still folded from 1 + 1 to
  // 2.
  EXPECT_EQ(optimized("print(1 + 1)", 2),
            "FnCall(FnCallExpr { name: \"print\", args: [2 @ 1:9] }, 1:1)");
  EXPECT_EQ(optimized("other(1)", 2),
            "FnCall(FnCallExpr { name: \"other\", args: [1 @ 1:7] }, 1:1)");
}

TEST(Optimizer, SwitchArmsWithFalseGuardsAreDropped) {
  auto parsed = parse_script("switch x { 1 if false => a, 1 => b, _ => c }");
  ASSERT_TRUE(parsed);
  optimize_script(*parsed, 1, integer_hooks());
  const SwitchCasesCollection &c = parsed->statements[0].switch_stmt().cases;
  // Both arms for 1 share one key, and begin() below is only valid once the map is known to hold
  // an entry.
  ASSERT_EQ(c.cases.size(), 1u);
  const auto &arms = c.cases.begin()->second;
  // Arms are referred to by their index in expressions. Arm 0, whose guard is false, leaves the
  // list of key 1, and arm 1 keeps its number.
  EXPECT_EQ(std::vector<std::size_t>(arms.begin(), arms.end()), (std::vector<std::size_t>{1}));
  // The dropped arm's slot stays, with unit as its body. Erasing it would shift the indexes of the
  // arms behind it.
  EXPECT_TRUE(c.expressions[0].rhs.is(ExprKind::Unit));
}

TEST(Optimizer, FunctionBodiesAreOptimized) {
  auto parsed = parse_script("fn f() { return 1 + 2; }");
  ASSERT_TRUE(parsed);
  optimize_script(*parsed, 1, integer_hooks());
  // Function bodies are kept apart from the script's statements, so they are checked through
  // functions. The return ends the body and therefore becomes the plain value 3, placed at the +
  // sign.
  ASSERT_EQ(parsed->functions[0]->body.statements.size(), 1u);
  EXPECT_EQ(fmt_debug_stmt(parsed->functions[0]->body.statements[0], {false, false}),
            "Expr(3 @ 1:19)");
}

} // namespace
} // namespace scrivel
