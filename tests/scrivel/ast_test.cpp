#include "scrivel/ast/nodes.h"
#include "scrivel/ast/queries.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

Expr var(const char *name, Position pos) {
  auto v = std::make_unique<VariableRef>();
  v->name = name;
  return Expr::variable(std::move(v), 0, pos);
}

TEST(SyntaxTree, NodesStayOneWordOfPayload) {
  EXPECT_EQ(sizeof(Expr), 16u);
  EXPECT_EQ(sizeof(Stmt), 16u);
}

TEST(SyntaxTree, StmtIntoBlock) {
  const StmtBlock empty = stmt_into_block(Stmt::noop({3, 9}));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.span, (Span{{3, 9}, {3, 9}}));

  auto assign = std::make_unique<AssignmentStmt>();
  assign->op = OpAssignment::plain({1, 3});
  assign->bin.lhs = var("x", {1, 1});
  assign->bin.rhs = Expr::integer(1, {1, 5});
  const StmtBlock one = stmt_into_block(Stmt::assignment(std::move(assign)));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one.span, (Span{{1, 3}, {}}));
}

TEST(SyntaxTree, StartPositions) {
  // a.b.c: the start is the first name.
  auto inner = std::make_unique<BinaryExpr>(BinaryExpr{var("a", {1, 1}), var("b", {1, 3})});
  Expr chain = Expr::dot(std::move(inner), 0, {1, 2});
  auto outer = std::make_unique<BinaryExpr>(BinaryExpr{std::move(chain), var("c", {1, 5})});
  const Expr top = Expr::dot(std::move(outer), 0, {1, 4});
  EXPECT_EQ(expr_start_position(top), (Position{1, 1}));

  auto q = std::make_unique<VariableRef>();
  q->name = "x";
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
  EXPECT_TRUE(expr_is_pure(s));
  EXPECT_TRUE(expr_is_constant(Expr::array({}, {1, 1})));

  auto loop = [](StmtKind kind, Expr cond, std::uint8_t options) {
    auto f = std::make_unique<FlowControl>();
    f->expr = std::move(cond);
    return Stmt::flow(kind, std::move(f), options, {1, 1});
  };
  EXPECT_TRUE(stmt_is_pure(loop(StmtKind::Do, Expr::boolean(false, {}), 0)));
  EXPECT_FALSE(stmt_is_pure(loop(StmtKind::Do, Expr::boolean(true, {}), 0)));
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
  EXPECT_TRUE(b.list()[0].string_value().same_block(a.list()[0].string_value()));
}

TEST(SyntaxTree, OpAssignmentFromToken) {
  const OpAssignment a = op_assignment_from_token(TokenKind::PowerOfAssign, {2, 3});
  EXPECT_EQ(a.op.kind(), TokenKind::PowerOf);
  EXPECT_EQ(a.op_assign_syntax, "**=");
  EXPECT_EQ(a.op_syntax, "**");
  EXPECT_EQ(a.hash_op, function_call_hash("**", 2));
  EXPECT_FALSE(a.is_plain());
  EXPECT_TRUE(OpAssignment::plain({}).is_plain());
}

TEST(SyntaxTreeDeathTest, OpAssignmentOfAPlainTokenStops) {
  EXPECT_DEATH(op_assignment_from_token(TokenKind::Plus, {}),
               "Plus is not an op-assignment operator");
}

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
