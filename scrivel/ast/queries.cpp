/*
 * Answers questions about syntax tree nodes without running them: where they start, whether they
 * are constant or free of effects, and how they depend on their block. Constant is the narrower
 * notion and purity builds on it. The purity tests for expressions and statements call each other,
 * because a block can be an expression and statements contain expressions. Their defaults answer
 * false, so a node kind that is not listed counts as having effects. Only stmt_into_block and
 * expr_set_position change or consume what they are given.
 */
#include "scrivel/ast/queries.h"

#include "scrivel/ast/nodes.h"
#include "scrivel/support/internal_error.h"

#include <algorithm>

namespace scrivel {
namespace {

bool all_pure(const ExprList &list) { return std::ranges::all_of(list, expr_is_pure); }
bool all_pure(const StmtBlock &block) {
  return std::ranges::all_of(block.statements, stmt_is_pure);
}

} // namespace

// A Block gives up its own contents and span instead of being wrapped a second time. A Noop
// becomes an empty block that still remembers where it stood.
StmtBlock stmt_into_block(Stmt stmt) {
  if (stmt.is(StmtKind::Block))
    return std::move(stmt.block());
  StmtBlock block;
  if (stmt.is(StmtKind::Noop)) {
    block.span = Span{stmt.pos(), stmt.pos()};
    return block;
  }
  // The position must be read before the statement is moved into the list. The end stays none,
  // since a statement records no end of its own.
  block.span = Span{stmt_position(stmt), Position::none()};
  block.statements.push_back(std::move(stmt));
  return block;
}

Position expr_position(const Expr &expr) {
  return expr.is(ExprKind::Stmt) ? expr.block().span.start : expr.pos();
}

// Follows the leftmost operand down to the first thing written: for a.b + nothing else, a Dot
// leads to a, and for m::x the answer is the position of m, not of x.
Position expr_start_position(const Expr &expr) {
  const Expr *e = &expr;
  for (;;) {
    switch (e->kind()) {
    case ExprKind::Dot:
    case ExprKind::Index:
      e = &e->binary().lhs;
      continue;
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Coalesce:
      // Taking front() of an empty list would be undefined, so a broken tree is reported here.
      if (e->list().empty())
        internal_error("logical operator without operands");
      e = &e->list().front();
      continue;
    case ExprKind::Variable:
      if (!e->variable().ns.empty())
        return e->variable().ns.path.front().pos;
      return e->pos();
    case ExprKind::Stmt:
      return e->block().span.start;
    default:
      return e->pos();
    }
  }
}

// For a block expression the old span end is discarded, because the position lives in the span.
void expr_set_position(Expr &expr, Position pos) {
  if (expr.is(ExprKind::Stmt))
    expr.block().span = Span{pos, Position::none()};
  else
    expr.set_pos(pos);
}

Position stmt_position(const Stmt &stmt) {
  switch (stmt.kind()) {
  case StmtKind::Assignment:
    return stmt.assignment().op.pos;
  case StmtKind::Block:
    return stmt.block().span.start;
  // Gives the start of the whole expression, so a statement a.b() is placed at a and not at the
  // dot.
  case StmtKind::Expr:
    return expr_start_position(stmt.expr());
  case StmtKind::Share:
    if (stmt.share_list().empty())
      internal_error("share statement without names");
    return stmt.share_list().front().name.pos;
  default:
    return stmt.pos();
  }
}

// Containers are constant when all their items are, so [1, [2, "a"]] is and [1, x] is not; an
// empty one is constant too. Logical operators are not, even with literal operands.
bool expr_is_constant(const Expr &expr) {
  switch (expr.kind()) {
  case ExprKind::ValueConstant:
  case ExprKind::BooleanConstant:
  case ExprKind::IntegerConstant:
  case ExprKind::FloatConstant:
  case ExprKind::CharConstant:
  case ExprKind::StringConstant:
  case ExprKind::Unit:
    return true;
  case ExprKind::InterpolatedString:
  case ExprKind::Array:
    return std::ranges::all_of(expr.list(), expr_is_constant);
  case ExprKind::Map:
    return std::ranges::all_of(expr.map().entries,
                               [](const auto &entry) { return expr_is_constant(entry.second); });
  default:
    return false;
  }
}

// A call without arguments gives true.
bool call_args_are_constant(const FnCallExpr &call) {
  return std::ranges::all_of(call.args, expr_is_constant);
}

bool expr_is_pure(const Expr &expr) {
  switch (expr.kind()) {
  case ExprKind::InterpolatedString:
  case ExprKind::Array:
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    return all_pure(expr.list());
  case ExprKind::Map:
    return std::ranges::all_of(expr.map().entries,
                               [](const auto &entry) { return expr_is_pure(entry.second); });
  // A read fails when the variable is not defined at run time, so dropping one would hide
  // "Variable not found" at some optimization levels and not at others.
  case ExprKind::Variable:
    return false;
  case ExprKind::Stmt:
    return all_pure(expr.block());
  // Leaves only literals and unit as pure; calls, property and index chains, "this" and custom
  // syntax all come out false.
  default:
    return expr_is_constant(expr);
  }
}

bool stmt_is_pure(const Stmt &stmt) {
  switch (stmt.kind()) {
  case StmtKind::Noop:
    return true;
  case StmtKind::If: {
    const FlowControl &f = stmt.flow();
    return expr_is_pure(f.expr) && all_pure(f.body) && all_pure(f.branch);
  }
  case StmtKind::Switch: {
    const SwitchStmt &s = stmt.switch_stmt();
    const SwitchCasesCollection &c = s.cases;
    if (!expr_is_pure(s.subject))
      return false;
    // Checks the guard as well as the value, since a guard also runs. The index comes from the
    // lookup tables and is verified against the arm list first.
    auto arm_pure = [&](std::size_t i) {
      if (i >= c.expressions.size())
        internal_error("switch case index outside the case list");
      return expr_is_pure(c.expressions[i].lhs) && expr_is_pure(c.expressions[i].rhs);
    };
    for (const auto &[hash, arms] : c.cases)
      if (!std::ranges::all_of(arms, arm_pure))
        return false;
    for (const SwitchRange &r : c.ranges)
      if (!arm_pure(r.index))
        return false;
    // Without a default arm a switch is never pure, whatever its arms hold: dropping
    // 'switch zz { 1 => 2 }' hid the run's "Variable not found" (kept as a decision).
    return c.has_def_case && arm_pure(c.def_case);
  }
  // Only a literal false condition qualifies: the body then never runs, so its contents do not
  // matter. Any other condition could loop forever.
  case StmtKind::While: {
    const Expr &cond = stmt.flow().expr;
    return cond.is(ExprKind::BooleanConstant) && !cond.bool_value();
  }
  case StmtKind::Do: {
    const Expr &cond = stmt.flow().expr;
    const bool until = stmt.options() & AstFlags::NEGATED;
    // True when the loop ends after one pass: "until true" has both sides true and "while false"
    // has both false. The body runs that once, so it must be pure as well.
    return cond.is(ExprKind::BooleanConstant) && cond.bool_value() == until &&
           all_pure(stmt.flow().body);
  }
  // Never pure, even with a pure iterable and body: the value may not be iterable, and a
  // long loop counts operations, so dropping it would hide what the run reports.
  case StmtKind::For:
    return false;
  case StmtKind::Block:
    return all_pure(stmt.block());
  case StmtKind::TryCatch: {
    const FlowControl &f = stmt.flow();
    // A catch variable is a Variable expression and so never pure; only a try without one can
    // pass.
    return expr_is_pure(f.expr) && all_pure(f.body) && all_pure(f.branch);
  }
  case StmtKind::Expr:
    return expr_is_pure(stmt.expr());
  default:
    return false;
  }
}

// Looser than stmt_is_pure: declarations with a pure initial value and exports also pass, as their
// effect is confined to names. A block expression is checked by the same loose rule, while a Block
// statement gets the strict one.
bool stmt_is_internally_pure(const Stmt &stmt) {
  switch (stmt.kind()) {
  case StmtKind::Var:
    return expr_is_pure(stmt.var_decl().init);
  // Never pure: an import runs its module, which may fail ("Module not found") or have
  // effects, whatever the path.
  case StmtKind::Import:
    return false;
  case StmtKind::Export:
    return true;
  case StmtKind::Expr:
    if (stmt.expr().is(ExprKind::Stmt))
      return std::ranges::all_of(stmt.expr().block().statements, stmt_is_internally_pure);
    return stmt_is_pure(stmt);
  default:
    return stmt_is_pure(stmt);
  }
}

// A qualified call such as m::eval does not count.
static bool is_eval_call(const FnCallExpr &call) { return call.ns.empty() && call.name == "eval"; }

// True for statements that act on the names of the enclosing block, so their block cannot simply
// be taken away. An eval call is recognised both as a statement and as an expression.
bool stmt_is_block_dependent(const Stmt &stmt) {
  switch (stmt.kind()) {
  case StmtKind::Var:
  case StmtKind::Import:
  case StmtKind::Export:
    return true;
  case StmtKind::FnCall:
    return is_eval_call(stmt.call());
  case StmtKind::Expr: {
    const Expr &e = stmt.expr();
    if (e.is(ExprKind::FnCall))
      return is_eval_call(e.call());
    if (e.is(ExprKind::Stmt))
      return std::ranges::all_of(e.block().statements, stmt_is_block_dependent);
    return false;
  }
  default:
    return false;
  }
}

// Unit gives an empty string, which differs from nullopt, the answer for anything that is not a
// plain literal. Arrays and maps give nullopt even when constant.
std::optional<std::string> literal_display_text(const Expr &e) {
  switch (e.kind()) {
  case ExprKind::Unit:
    return std::string();
  case ExprKind::BooleanConstant:
    return std::string(e.bool_value() ? "true" : "false");
  case ExprKind::IntegerConstant:
    return std::to_string(e.int_value());
  case ExprKind::FloatConstant:
    return fmt_float(e.float_value());
  case ExprKind::CharConstant:
    return token_display_text(Token::character(e.char_value()));
  case ExprKind::StringConstant:
    return e.string_value().str();
  default:
    return std::nullopt;
  }
}

// Lists the kinds that end with their own closing brace. Do is absent because its condition
// follows the body, and custom syntax decides through its own flag.
bool stmt_is_self_terminated(const Stmt &stmt) {
  switch (stmt.kind()) {
  case StmtKind::If:
  case StmtKind::Switch:
  case StmtKind::While:
  case StmtKind::For:
  case StmtKind::Block:
  case StmtKind::TryCatch:
    return true;
  case StmtKind::Expr:
    return stmt.expr().is(ExprKind::Custom) && stmt.expr().custom_expr().self_terminated;
  default:
    return false;
  }
}

} // namespace scrivel
