/*
 * Builds syntax trees by hand or through parse_script and checks the helpers that work on them:
 * lists with inline room, blocks, start positions, constancy and purity, cloning, op-assignment
 * tokens and call hashes. Hand-built nodes are filled in first and then moved into an Expr or
 * Stmt, so a node must be complete before it is handed over. The size and containment checks pin
 * memory layout, so a new field or a different inline capacity can fail them while scripts still
 * run the same.
 */
#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"
#include "scrivel/parser/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrivel {
namespace {

// The position goes on the expression, not into the VariableRef, and the namespace path stays
// empty. expr_start_position therefore has only pos to report for such a node.
Expr var(const char *name, Position pos) {
  auto v = std::make_unique<VariableRef>();
  v->name = name;
  return Expr::variable(std::move(v), 0, pos);
}

// Lists hold both types by value, so growth here also enlarges every record with inline room for
// them: five inline arguments already take 5 * 16 = 80 bytes.
TEST(SyntaxTree, NodesStayOneWordOfPayload) {
  EXPECT_EQ(sizeof(Expr), 16u);
  EXPECT_EQ(sizeof(Stmt), 16u);
}

// Whether the list's items sit inside the record that owns it.
template <class List, class Owner> bool held_inside(const List &list, const Owner &owner) {
  // Raw addresses are compared with the half-open range that the owner occupies. A heap block
  // cannot overlap the owner, so the address of the first item is enough to tell the two kinds of
  // storage apart.
  const auto *at = reinterpret_cast<const char *>(list.data());
  const auto *begin = reinterpret_cast<const char *>(&owner);
  return at >= begin && at < begin + sizeof(Owner);
}

TEST(SyntaxTree, ShortListsKeepTheirCommonSizesInside) {
  // The indices below follow this script: top[0] is the call with five arguments and a two-segment
  // path, top[1] the block of eight statements, top[2] the && chain and top[3] the call with six
  // arguments.
  auto parsed = parse_script("m::n::f(1, 2, 3, 4, 5); { a; b; c; d; e; f; g; h; } "
                             "x && y && z; g(1, 2, 3, 4, 5, 6)");
  ASSERT_TRUE(parsed);
  const StmtList &top = parsed->statements;
  ASSERT_EQ(top.size(), 4u);
  // A call may arrive as its own statement kind or wrapped in an expression statement, and this
  // accepts both. The reference it returns points into parsed, which must outlive it.
  auto call_of = [](const Stmt &s) -> const FnCallExpr & {
    return s.is(StmtKind::FnCall) ? s.call() : s.expr().call();
  };
  ASSERT_TRUE(top[0].is(StmtKind::FnCall) || top[0].expr().is(ExprKind::FnCall));
  const FnCallExpr &five = call_of(top[0]);
  EXPECT_EQ(five.args.size(), 5u);
  EXPECT_TRUE(held_inside(five.args, five));
  EXPECT_TRUE(held_inside(five.ns.path, five));
  ASSERT_TRUE(top[1].is(StmtKind::Block));
  const StmtBlock &eight = top[1].block();
  EXPECT_EQ(eight.size(), 8u);
  EXPECT_TRUE(held_inside(eight.statements, eight));
  // Beyond its inline room a list moves to the heap and keeps its order.
  const FnCallExpr &six = call_of(top[3]);
  ASSERT_EQ(six.args.size(), 6u);
  EXPECT_FALSE(held_inside(six.args, six));
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(six.args[i].int_value(), static_cast<std::int64_t>(i + 1));
}

TEST(ShortList, GrowsMovesInsertsAndErasesInOrder) {
  auto text = [](const ShortList<std::string, 2> &l) {
    std::string out;
    for (const std::string &s : l)
      out += s;
    return out;
  };
  ShortList<std::string, 2> l;
  l.push_back("a");
  l.push_back("c");
  // "a" and "c" already fill the two inline places, so this insert has to grow the list and shift
  // "c" in the same step.
  l.insert(l.begin() + 1, std::string("b"));
  EXPECT_EQ(text(l), "abc");
  ShortList<std::string, 2> moved = std::move(l);
  EXPECT_EQ(text(moved), "abc");
  moved.erase(moved.begin());
  EXPECT_EQ(text(moved), "bc");
  EXPECT_EQ(erase_if(moved, [](const std::string &s) { return s == "b"; }), 1u);
  EXPECT_EQ(text(moved), "c");
  ShortList<std::string, 2> small;
  small.push_back("x");
  // Moved while its item is inline: the item is moved over.
  ShortList<std::string, 2> small_moved = std::move(small);
  EXPECT_EQ(text(small_moved), "x");
  const std::vector<std::string> more = {"1", "2", "3"};
  // One item plus three exceeds the inline room of two, so a range insert at the front must move
  // to the heap and still keep "x" last.
  small_moved.insert(small_moved.begin(), more.begin(), more.end());
  EXPECT_EQ(text(small_moved), "123x");
  small_moved.resize(1);
  // After the resize one item is left, which fits inline again. shrink_to_fit has to bring it back
  // from the heap, and the list is passed as its own owner below to prove that.
  small_moved.shrink_to_fit();
  EXPECT_EQ(text(small_moved), "1");
  EXPECT_TRUE(held_inside(small_moved, small_moved));
}

TEST(SyntaxTree, StmtIntoBlock) {
  // A no-op adds no statement, yet its position survives as a span that starts and ends at {3, 9}.
  const StmtBlock empty = stmt_into_block(Stmt::noop({3, 9}));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.span, (Span{{3, 9}, {3, 9}}));

  auto assign = std::make_unique<AssignmentStmt>();
  assign->op = OpAssignment::plain({1, 3});
  assign->bin.lhs = var("x", {1, 1});
  assign->bin.rhs = Expr::integer(1, {1, 5});
  const StmtBlock one = stmt_into_block(Stmt::assignment(std::move(assign)));
  ASSERT_EQ(one.size(), 1u);
  // The span starts at the operator's position {1, 3}, not at the left-hand side's {1, 1}, and its
  // end stays unset.
  EXPECT_EQ(one.span, (Span{{1, 3}, {}}));
}

TEST(SyntaxTree, StartPositions) {
  // a.b.c: the start is the first name.
  auto inner = std::make_unique<BinaryExpr>(BinaryExpr{var("a", {1, 1}), var("b", {1, 3})});
  // A dot node carries the position of its dot, here {1, 2} and {1, 4} for the outer one. The
  // start is found by going down the left operands until a node that is not a dot is reached.
  Expr chain = Expr::dot(std::move(inner), 0, {1, 2});
  auto outer = std::make_unique<BinaryExpr>(BinaryExpr{std::move(chain), var("c", {1, 5})});
  const Expr top = Expr::dot(std::move(outer), 0, {1, 4});
  EXPECT_EQ(expr_start_position(top), (Position{1, 1}));

  auto q = std::make_unique<VariableRef>();
  q->name = "x";
  // With a namespace path, the first segment's {2, 1} wins over the {2, 4} stored on the
  // expression.
  q->ns.path.push_back(Ident{"m", {2, 1}});
  const Expr qualified = Expr::variable(std::move(q), 0, {2, 4});
  EXPECT_EQ(expr_start_position(qualified), (Position{2, 1}));

  ExprList ops;
  ops.push_back(var("p", {4, 2}));
  ops.push_back(var("r", {4, 7}));
  EXPECT_EQ(expr_start_position(Expr::logical(ExprKind::And, std::move(ops), {4, 4})),
            (Position{4, 2}));
}

TEST(SyntaxTree, ConstantAndPure) {
  ExprList parts;
  parts.push_back(Expr::string("a", {1, 1}));
  parts.push_back(Expr::integer(1, {1, 3}));
  EXPECT_TRUE(expr_is_constant(Expr::interpolated(std::move(parts), {1, 1})));
  ExprList with_var;
  with_var.push_back(var("x", {1, 1}));
  const Expr s = Expr::interpolated(std::move(with_var), {1, 1});
  EXPECT_FALSE(expr_is_constant(s));
  // Reading a variable can fail, so it is not pure.
  EXPECT_FALSE(expr_is_pure(s));
  EXPECT_TRUE(expr_is_constant(Expr::array({}, {1, 1})));

  // Builds a loop with an empty body, so that purity depends on the condition and the options
  // alone.
  auto loop = [](StmtKind kind, Expr cond, std::uint8_t options) {
    auto f = std::make_unique<FlowControl>();
    f->expr = std::move(cond);
    return Stmt::flow(kind, std::move(f), options, {1, 1});
  };
  EXPECT_TRUE(stmt_is_pure(loop(StmtKind::Do, Expr::boolean(false, {}), 0)));
  EXPECT_FALSE(stmt_is_pure(loop(StmtKind::Do, Expr::boolean(true, {}), 0)));
  // NEGATED turns the condition into "until", so a true condition ends the loop after one pass.
  // Without the flag the same loop would never end, which is why it does not count as pure.
  EXPECT_TRUE(stmt_is_pure(loop(StmtKind::Do, Expr::boolean(true, {}), AstFlags::NEGATED)));
  EXPECT_TRUE(stmt_is_pure(loop(StmtKind::While, Expr::boolean(false, {}), 0)));
  EXPECT_FALSE(stmt_is_pure(loop(StmtKind::While, Expr::unit({}), 0)));
}

TEST(SyntaxTree, CloneIsDeep) {
  ExprList items;
  items.push_back(Expr::string("text", {1, 2}));
  const Expr a = Expr::array(std::move(items), {1, 1});
  Expr b = a.clone();
  b.list_mut().push_back(Expr::integer(2, {1, 9}));
  EXPECT_EQ(a.list().size(), 1u);
  EXPECT_EQ(b.list().size(), 2u);
  // The clone has its own list, so the push above leaves a with one item, but the string's text
  // block is shared between both trees.
  EXPECT_TRUE(b.list()[0].string_value().same_block(a.list()[0].string_value()));
}

TEST(SyntaxTree, OpAssignmentFromToken) {
  const OpAssignment a = op_assignment_from_token(TokenKind::PowerOfAssign, {2, 3});
  EXPECT_EQ(a.op.kind(), TokenKind::PowerOf);
  EXPECT_EQ(a.op_assign_syntax, "**=");
  EXPECT_EQ(a.op_syntax, "**");
  // The operator is hashed as a function of two arguments named "**", without the "=", which is
  // the fallback beside the hash of the op-assignment itself.
  EXPECT_EQ(a.hash_op, function_call_hash("**", 2));
  EXPECT_FALSE(a.is_plain());
  EXPECT_TRUE(OpAssignment::plain({}).is_plain());
}

// A token without an assignment form ends the process instead of returning an error, so callers
// must check the token kind first.
TEST(SyntaxTreeDeathTest, OpAssignmentOfAPlainTokenStops) {
  EXPECT_DEATH(op_assignment_from_token(TokenKind::Plus, {}),
               "Plus is not an op-assignment operator");
}

// The first segment's name is left out of the hash, but its presence is not: a::b::f equals
// x::b::f, while a::f differs from plain f. The number of arguments counts too.
TEST(CallHash, FirstNamespaceSegmentDoesNotCount) {
  const std::string_view ab[] = {"a", "b"};
  const std::string_view xb[] = {"x", "b"};
  const std::string_view a[] = {"a"};
  EXPECT_EQ(function_call_hash(ab, "f", 1), function_call_hash(xb, "f", 1));
  EXPECT_NE(function_call_hash(a, "f", 1), function_call_hash("f", 1));
  EXPECT_NE(function_call_hash("f", 1), function_call_hash("f", 2));
  EXPECT_EQ(function_call_hash("f", 1), function_call_hash("f", 1));
}

} // namespace
} // namespace scrivel
