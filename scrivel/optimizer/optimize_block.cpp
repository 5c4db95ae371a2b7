/*
 * Rewrites statement trees in place into simpler ones. optimize_stmt_block repeats passes over a
 * list until one changes nothing, and calls optimize_stmt, which comes back to it for nested
 * blocks. ctx.changed reports a rewrite and asks for another pass, so a rewrite may leave work for
 * the next visit but must not report a change on a settled tree, or the passes would not end.
 * ctx.known is a stack of names in scope with their constant values, cut back by whoever pushed
 * them. keep_value says that a block's value is used.
 */
#include "scrivel/optimizer/optimizer_impl.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/keyed_hasher.h"
#include "scrivel/types/value_hash.h"

#include <algorithm>
#include <ranges>

namespace scrivel::optimizer {
namespace {

// A try statement gives its try block's value when that block succeeds, so it is counted with
// the value-giving kinds: as a value-less one, a trailing "return" after it, or the try itself,
// would be dropped and the block's value would change.
bool value_less(StmtKind k) {
  switch (k) {
  case StmtKind::Noop:
  case StmtKind::While:
  case StmtKind::Do:
  case StmtKind::For:
  case StmtKind::Var:
  case StmtKind::Assignment:
  case StmtKind::BreakLoop:
  case StmtKind::Return:
  case StmtKind::Import:
  case StmtKind::Export:
  case StmtKind::Share:
    return true;
  default:
    return false;
  }
}

// A return is left out because dropping it depends on fold_return and its BREAK option, which the
// caller tests.
bool value_less_but_return(StmtKind k) { return k != StmtKind::Return && value_less(k); }

bool value_giving(StmtKind k) {
  return k == StmtKind::If || k == StmtKind::Switch || k == StmtKind::FnCall ||
         k == StmtKind::Block || k == StmtKind::Expr || k == StmtKind::TryCatch;
}

bool is_jump(const Stmt &s) { return s.is(StmtKind::BreakLoop) || s.is(StmtKind::Return); }

void optimize_nested_block(StmtBlock &block, Context &ctx, bool keep_value) {
  // A return in a nested block leaves more than that block, so fold_return is false: turned into a
  // plain value, it would let the code after the block run.
  optimize_stmt_block(block.statements, ctx, keep_value, true, false);
}

bool is_false_constant(const Expr &e) { return e.is(ExprKind::BooleanConstant) && !e.bool_value(); }
bool is_true_constant(const Expr &e) { return e.is(ExprKind::BooleanConstant) && e.bool_value(); }

// The default arm's value as a statement, or nothing.
void fold_switch_to_default(Stmt &stmt, Context &ctx) {
  SwitchStmt &sw = stmt.switch_stmt();
  const Position pos = stmt.pos();
  if (!sw.cases.has_def_case) {
    auto block = std::make_unique<StmtBlock>();
    block->span = Span{pos, Position::none()};
    stmt = Stmt::block(std::move(block));
    return;
  }
  // Moved to a local first, because assigning stmt destroys the switch that sw refers to.
  Expr value = std::move(sw.cases.expressions[sw.cases.def_case].rhs);
  stmt = Stmt::expr(std::move(value));
  optimize_stmt(stmt, ctx, true);
}

// The statement a constant subject selects by its case table; false when several arms hold the
// value and the first that may hold is guarded, which only the run can decide. A value
// constant is never a number, so no range can hold it.
bool fold_constant_switch(Stmt &stmt, Context &ctx) {
  SwitchStmt &sw = stmt.switch_stmt();
  SwitchCasesCollection &c = sw.cases;
  ShortList<std::size_t, 2> arms;
  // A constant with no stored value leaves arms empty and so ends in the default.
  if (const std::shared_ptr<const Dynamic> &value = sw.subject.constant_value()) {
    KeyedHasher h;
    dynamic_hash(*value, h);
    if (const auto entry = c.cases.find(h.finish()); entry != c.cases.end())
      arms = entry->second;
  }
  // arms is a copy of the table's entry, so the switch is still whole if false is returned below.
  // Take arms 2 and 5: a constant false guard on 2 leaves arm 5 to be chosen, while a guard x > 0
  // on 2 keeps both and leaves the choice to the run.
  erase_if(arms, [&](std::size_t i) { return is_false_constant(c.expressions[i].lhs); });
  if (arms.empty()) {
    fold_switch_to_default(stmt, ctx);
    return true;
  }
  const std::size_t arm = arms.front();
  if (arms.size() > 1 && !is_true_constant(c.expressions[arm].lhs))
    return false;
  const Position at = expr_start_position(sw.subject);
  Expr condition = std::move(c.expressions[arm].lhs);
  Expr value = std::move(c.expressions[arm].rhs);
  if (is_true_constant(condition)) {
    stmt = Stmt::expr(std::move(value));
    optimize_stmt(stmt, ctx, true);
    return true;
  }
  // One guarded arm is left, so switch "a" { "a" if x => 1, _ => 2 } becomes if x { 1 } else { 2
  // }. Without a default the else branch stays empty.
  optimize_expr(condition, ctx);
  auto flow = std::make_unique<FlowControl>();
  flow->expr = std::move(condition);
  flow->body = stmt_into_block(Stmt::expr(std::move(value)));
  if (c.has_def_case) {
    Stmt def = Stmt::expr(std::move(c.expressions[c.def_case].rhs));
    optimize_stmt(def, ctx, true);
    flow->branch = stmt_into_block(std::move(def));
  }
  stmt = Stmt::flow(StmtKind::If, std::move(flow), 0, at);
  return true;
}

void optimize_switch(Stmt &stmt, Context &ctx) {
  SwitchStmt &sw = stmt.switch_stmt();
  if (sw.subject.is(ExprKind::ValueConstant) &&
      (sw.subject.constant_fn_def() || dynamic_can_hash(*sw.subject.constant_value())) &&
      fold_constant_switch(stmt, ctx)) {
    ctx.changed = true;
    return;
  }
  SwitchCasesCollection &c = sw.cases;
  // A subject that becomes constant only here is folded when the switch is next visited.
  optimize_expr(sw.subject, ctx);
  const auto is_false = is_false_constant;
  const auto is_true = is_true_constant;
  for (BinaryExpr &arm : c.expressions) {
    optimize_expr(arm.lhs, ctx);
    optimize_expr(arm.rhs, ctx);
    // A refused arm's value cannot be reached, so it is cut to unit. The slot itself stays, since
    // the case table, the ranges and def_case refer to arms by index. The test for unit keeps a
    // settled arm from reporting a change in every pass.
    if (is_false(arm.lhs) && !arm.rhs.is(ExprKind::Unit)) {
      arm.rhs = Expr::unit(expr_position(arm.rhs));
      ctx.changed = true;
    }
  }
  for (auto it = c.cases.begin(); it != c.cases.end();) {
    ShortList<std::size_t, 2> &arms = it->second;
    const std::size_t before = arms.size();
    erase_if(arms, [&](std::size_t i) { return is_false(c.expressions[i].lhs); });
    // Arms after a constant true guard are out of reach: with the false ones already erased,
    // guards [false, x, true, y] end up as [x, true].
    const auto first_true =
        std::ranges::find_if(arms, [&](std::size_t i) { return is_true(c.expressions[i].lhs); });
    if (first_true != arms.end())
      arms.erase(first_true + 1, arms.end());
    if (arms.size() != before)
      ctx.changed = true;
    // A value whose arms are all refused still takes the default at run time, never a range
    // that holds it too: its entry stays while there are ranges.
    if (arms.empty() && c.ranges.empty())
      it = c.cases.erase(it);
    else
      ++it;
  }
  const std::size_t ranges_before = c.ranges.size();
  erase_if(c.ranges, [&](const SwitchRange &r) { return is_false(c.expressions[r.index].lhs); });
  if (c.ranges.size() != ranges_before)
    ctx.changed = true;
  if (c.has_def_case)
    optimize_expr(c.expressions[c.def_case].rhs, ctx);
  // An arm cut from one entry may still be listed under another value or a range, so an arm is
  // cleared only when nothing refers to it any more.
  std::vector<bool> used(c.expressions.size(), false);
  if (c.has_def_case)
    used[c.def_case] = true;
  for (const auto &[hash, arms] : c.cases)
    for (std::size_t i : arms)
      used[i] = true;
  for (const SwitchRange &r : c.ranges)
    used[r.index] = true;
  for (std::size_t i = 0; i < c.expressions.size(); ++i) {
    if (!used[i] && !c.expressions[i].rhs.is(ExprKind::Unit)) {
      c.expressions[i].rhs = Expr::unit(expr_position(c.expressions[i].rhs));
      ctx.changed = true;
    }
  }
}

void optimize_if(Stmt &stmt, Context &ctx, bool keep_value) {
  FlowControl &f = stmt.flow();
  const Expr &cond = f.expr;
  if (f.body.empty() && f.branch.empty()) {
    // With both branches empty, only the effects of the condition are left. If the value is used,
    // a noop follows the condition, so that the condition's own value does not become the value of
    // the block.
    const Position p = expr_start_position(f.expr);
    optimize_expr(f.expr, ctx);
    Expr condition = std::move(f.expr);
    if (keep_value) {
      auto block = std::make_unique<StmtBlock>();
      block->statements.push_back(Stmt::expr(std::move(condition)));
      block->statements.push_back(Stmt::noop(p));
      block->span = Span{p, Position::none()};
      stmt = Stmt::block(std::move(block));
    } else {
      stmt = Stmt::expr(std::move(condition));
    }
    ctx.changed = true;
    return;
  }
  if (cond.is(ExprKind::BooleanConstant)) {
    // The chosen branch is moved to a local, because it belongs to stmt, which is overwritten
    // below.
    StmtBlock chosen = cond.bool_value() ? std::move(f.body) : std::move(f.branch);
    const Position cond_pos = cond.pos();
    if (!cond.bool_value() && chosen.empty()) {
      stmt = Stmt::noop(cond_pos);
    } else {
      optimize_stmt_block(chosen.statements, ctx, keep_value, true, false);
      if (chosen.empty())
        stmt = Stmt::noop(chosen.span.start);
      else
        stmt = Stmt::block(std::make_unique<StmtBlock>(std::move(chosen)));
    }
    ctx.changed = true;
    return;
  }
  if (f.body.size() == 1 && f.body.statements[0].is(StmtKind::If) &&
      f.body.statements[0].flow().branch.empty() && f.branch.empty()) {
    FlowControl &inner = f.body.statements[0].flow();
    // "if a { if b { s } }" becomes "if a && b { s }". Both else branches must be empty: the
    // merged statement would run an else also when the other condition fails. The inner parts go
    // to locals first, since assigning f.body destroys the inner statement.
    Expr inner_cond = std::move(inner.expr);
    StmtBlock inner_body = std::move(inner.body);
    optimize_stmt_block(inner_body.statements, ctx, keep_value, true, false);
    optimize_expr(inner_cond, ctx);
    f.body = std::move(inner_body);
    if (f.expr.is(ExprKind::And)) {
      // A condition that is already an And takes the new operand at its end: a && b with c gives
      // one list of three, still tested from left to right.
      f.expr.list_mut().push_back(std::move(inner_cond));
    } else {
      optimize_expr(f.expr, ctx);
      ExprList ops;
      ops.push_back(std::move(f.expr));
      ops.push_back(std::move(inner_cond));
      f.expr = Expr::logical(ExprKind::And, std::move(ops), stmt.pos());
    }
    ctx.changed = true;
    return;
  }
  optimize_expr(f.expr, ctx);
  optimize_nested_block(f.body, ctx, keep_value);
  optimize_nested_block(f.branch, ctx, keep_value);
}

void optimize_assignment(Stmt &stmt, Context &ctx) {
  AssignmentStmt &a = stmt.assignment();
  Expr &target = a.bin.lhs;
  Expr &value = a.bin.rhs;
  if (a.op.is_plain() && target.is(ExprKind::Variable) && target.variable().ns.empty() &&
      value.is(ExprKind::FnCall)) {
    FnCallExpr &call = value.call();
    const TokenKind op = token_from_syntax(call.name);
    if (is_op_assignment_symbol(op) && call.ns.empty() && call.args.size() == 2 &&
        call.args[0].is(ExprKind::Variable) && call.args[0].variable().ns.empty() &&
        call.args[0].variable().name == target.variable().name) {
      // "x = x + 1" becomes "x += 1", but "x = 1 + x" stays as it is, because only the first
      // argument is compared with the target.
      a.op = op_assignment_from_token(compound_assignment_of(op), value.pos());
      // value owns the call and its arguments, so the operand must be taken out before value is
      // overwritten.
      Expr second = std::move(call.args[1]);
      value = std::move(second);
      ctx.changed = true;
      return;
    }
  }
  optimize_assign_target(target, ctx);
  optimize_expr(value, ctx);
}

} // namespace

// Handles one statement by its kind. stmt may come back as a different kind, so a caller must not
// hold references into its old contents. keep_value is handed on to blocks whose value can be the
// statement's own; loop bodies get false.
void optimize_stmt(Stmt &stmt, Context &ctx, bool keep_value) {
  switch (stmt.kind()) {
  case StmtKind::Noop:
  case StmtKind::Export:
    return;
  case StmtKind::BreakLoop:
  case StmtKind::Return:
    if (Expr *v = stmt.jump_value())
      optimize_expr(*v, ctx);
    return;
  case StmtKind::Var:
    // optimize_stmt_block treats the declarations in a list itself, because it also has to record
    // their names. Here a constant's initial value is left untouched.
    if (!(stmt.options() & AstFlags::CONSTANT))
      optimize_expr(stmt.var_decl().init, ctx);
    return;
  case StmtKind::Import:
    optimize_expr(stmt.import().path, ctx);
    return;
  case StmtKind::Assignment:
    optimize_assignment(stmt, ctx);
    return;
  case StmtKind::While: {
    FlowControl &f = stmt.flow();
    // Tested before the condition is optimized, so one that folds to false is removed on the next
    // visit.
    if (f.expr.is(ExprKind::BooleanConstant) && !f.expr.bool_value()) {
      stmt = Stmt::noop(f.expr.pos());
      ctx.changed = true;
      return;
    }
    optimize_expr(f.expr, ctx);
    // A constant true becomes unit, which is no boolean constant, so the next pass finds nothing
    // to change here.
    if (f.expr.is(ExprKind::BooleanConstant) && f.expr.bool_value()) {
      f.expr = Expr::unit(f.expr.pos());
      ctx.changed = true;
    }
    optimize_nested_block(f.body, ctx, false);
    return;
  }
  case StmtKind::Do:
    optimize_expr(stmt.flow().expr, ctx);
    optimize_nested_block(stmt.flow().body, ctx, false);
    return;
  case StmtKind::For: {
    ForLoop &loop = stmt.for_loop();
    // The iterated value lies outside the scope of the loop's names, so it is optimized before
    // they are pushed.
    optimize_expr(loop.flow.expr, ctx);
    // The loop's names hide the caller's values of the same name.
    const std::size_t known_len = ctx.known.size();
    ctx.known.push_back(Known{loop.var.name, std::nullopt});
    if (!loop.counter.name.empty())
      ctx.known.push_back(Known{loop.counter.name, std::nullopt});
    optimize_nested_block(loop.flow.body, ctx, false);
    ctx.known.resize(known_len);
    return;
  }
  case StmtKind::TryCatch: {
    // The try block keeps its value: it is the statement's value when the block succeeds. Only
    // the catch block's value is dropped by the run.
    FlowControl &f = stmt.flow();
    // A pure body cannot fail (a variable read is not pure), so it needs no catch.
    if (std::ranges::all_of(f.body.statements, stmt_is_pure)) {
      StmtBlock body = std::move(f.body);
      optimize_nested_block(body, ctx, keep_value);
      stmt = Stmt::block(std::make_unique<StmtBlock>(std::move(body)));
      ctx.changed = true;
      return;
    }
    optimize_nested_block(f.body, ctx, keep_value);
    const std::size_t known_len = ctx.known.size();
    // The catch variable hides a known constant of the same name, but only within the catch block.
    if (f.expr.is(ExprKind::Variable))
      ctx.known.push_back(Known{f.expr.variable().name, std::nullopt});
    optimize_nested_block(f.branch, ctx, false);
    ctx.known.resize(known_len);
    return;
  }
  case StmtKind::Expr: {
    Expr &e = stmt.expr();
    if (e.is(ExprKind::Stmt)) {
      StmtBlock &b = e.block();
      if (b.empty()) {
        stmt = Stmt::noop(b.span.start);
      } else {
        // The block is moved out before stmt, its owner, is replaced. As a Block statement it can
        // later be unwrapped or flattened into the list around it.
        auto block = std::make_unique<StmtBlock>(std::move(b));
        optimize_stmt_block(block->statements, ctx, true, true, false);
        stmt = Stmt::block(std::move(block));
      }
      ctx.changed = true;
      return;
    }
    if (e.is(ExprKind::FnCall)) {
      const Position pos = e.pos();
      auto call = std::make_unique<FnCallExpr>(std::move(e.call()));
      stmt = Stmt::fn_call(std::move(call), pos);
      ctx.changed = true;
      // The parser writes every call statement this way, so the call is looked at in this
      // pass too: an "eval" must stop the substitution of the statements after it.
      optimize_stmt(stmt, ctx, keep_value);
      return;
    }
    optimize_expr(e, ctx);
    return;
  }
  case StmtKind::FnCall: {
    // The call is wrapped as an expression so that optimize_expr can fold it. A result that is
    // still a call must go back to an FnCall statement: left as Expr, it would be converted by the
    // case above and set ctx.changed in every pass.
    Expr e = Expr::fn_call(std::make_unique<FnCallExpr>(std::move(stmt.call())), stmt.pos());
    optimize_expr(e, ctx);
    if (e.is(ExprKind::FnCall)) {
      const Position pos = e.pos();
      stmt = Stmt::fn_call(std::make_unique<FnCallExpr>(std::move(e.call())), pos);
    } else {
      stmt = Stmt::expr(std::move(e));
    }
    return;
  }
  case StmtKind::Block: {
    StmtBlock &b = stmt.block();
    optimize_stmt_block(b.statements, ctx, keep_value, true, false);
    if (b.empty()) {
      stmt = Stmt::noop(b.span.start);
      ctx.changed = true;
    } else if (b.size() == 1 && !stmt_is_block_dependent(b.statements[0])) {
      // A statement that depends on its block is not lifted out; another one takes the block's
      // place.
      Stmt only = std::move(b.statements[0]);
      stmt = std::move(only);
      ctx.changed = true;
    }
    return;
  }
  case StmtKind::Share: {
    ShareList &names = stmt.share_list();
    if (names.empty()) {
      stmt = Stmt::noop(Position::none());
      ctx.changed = true;
      return;
    }
    // Without substitution a constant is still read by its name, so its entry has to stay. A list
    // emptied below turns into a noop on the next visit.
    if (!ctx.substitute)
      return;
    const std::size_t before = names.size();
    erase_if(names,
             [&](const ShareEntry &e) { return ctx.find_constant(e.name.name).has_value(); });
    if (names.size() != before)
      ctx.changed = true;
    return;
  }
  case StmtKind::If:
    optimize_if(stmt, ctx, keep_value);
    return;
  case StmtKind::Switch:
    optimize_switch(stmt, ctx);
    return;
  }
}

// nested selects the purity test. fold_return allows a trailing return to become the plain value
// of the block, which holds only where the end of the block is also where the return would lead.
void optimize_stmt_block(StmtList &statements, Context &ctx, bool keep_value, bool nested,
                         bool fold_return) {
  if (statements.empty())
    return;
  // The passes use ctx.changed as their own signal, so the caller's setting is put aside and
  // merged back at the end.
  const bool changed_on_entry = ctx.changed;
  auto pure = [nested](const Stmt &s) {
    return nested ? stmt_is_internally_pure(s) : stmt_is_pure(s);
  };

  bool flattened = false;
  for (;;) {
    const auto it = std::ranges::find_if(statements, [](const Stmt &s) {
      return s.is(StmtKind::Block) &&
             std::ranges::none_of(s.block().statements, stmt_is_block_dependent);
    });
    if (it == statements.end())
      break;
    // "a; { b; c } d" becomes "a; b; c; d". The search then starts again from the front, since
    // erase and insert invalidate iterators and a lifted statement can be a block itself.
    StmtList inner = std::move(it->block().statements);
    const auto at = statements.erase(it);
    statements.insert(at, std::make_move_iterator(inner.begin()),
                      std::make_move_iterator(inner.end()));
    flattened = true;
  }

  const bool saved_substitute = ctx.substitute;
  int passes = 0;
  for (;;) {
    ++passes;
    ctx.changed = false;
    const std::size_t known_len = ctx.known.size();
    // A pass may end with substitution switched off by an "eval". Each pass starts from the
    // caller's setting, so the statements before that call can still be substituted.
    ctx.substitute = saved_substitute;

    // Dead code after a jump.
    if (const auto jump = std::ranges::find_if(statements, is_jump);
        jump != statements.end() && jump + 1 != statements.end()) {
      statements.erase(jump + 1, statements.end());
      ctx.changed = true;
    }

    for (Stmt &s : statements) {
      if (s.is(StmtKind::Var)) {
        VarDecl &v = s.var_decl();
        // Optimized before the name is pushed, so in "let x = x + 1" the x on the right still
        // means the earlier one.
        optimize_expr(v.init, ctx);
        const bool constant = (s.options() & AstFlags::CONSTANT) && expr_is_constant(v.init);
        // A name without a constant value is pushed too, with nullopt, so that it hides an earlier
        // constant of the same name.
        ctx.known.push_back(
            Known{v.name.name, constant ? std::optional<Expr>(v.init.clone()) : std::nullopt});
      } else {
        optimize_stmt(s, ctx, keep_value);
      }
    }

    // Pure statements.
    if (!statements.empty() && !(statements.size() == 1 && keep_value)) {
      // cut is the index where the backward search stops, or 0 if nothing stops it. From cut on,
      // pure() is enough to remove a statement; before it, stmt_is_pure is required. Take four
      // statements, the second impure and the others constant expressions: cut is 1, the first is
      // erased and cut drops to 0, the second stays, the third goes, and the fourth goes too
      // unless keep_value protects it as the last.
      std::size_t cut = 0;
      for (std::size_t i = statements.size(); i-- > 0;) {
        const Stmt &s = statements[i];
        const bool stops = !pure(s) ||
                           (s.is(StmtKind::Var) && expr_is_constant(s.var_decl().init)) ||
                           (s.is(StmtKind::Expr) && !expr_is_constant(s.expr())) ||
                           (s.is(StmtKind::Import) && !expr_is_constant(s.import().path));
        if (stops) {
          cut = i;
          break;
        }
      }
      std::size_t i = 0;
      while (i < statements.size() && !(keep_value && i + 1 == statements.size())) {
        const Stmt &s = statements[i];
        if (i >= cut && pure(s)) {
          // i is not advanced after an erase, because the next statement has moved into this
          // place.
          statements.erase(statements.begin() + static_cast<std::ptrdiff_t>(i));
          ctx.changed = true;
        } else if (stmt_is_pure(s)) {
          statements.erase(statements.begin() + static_cast<std::ptrdiff_t>(i));
          if (i < cut)
            --cut;
          ctx.changed = true;
        } else {
          ++i;
        }
      }
    }

    // Trailing statements.
    if (keep_value) {
      for (;;) {
        const std::size_t n = statements.size();
        if (n == 1 && value_less_but_return(statements[0].kind()) && pure(statements[0])) {
          // A lone statement of these kinds gives no value, so the block's value is the same
          // without it.
          statements.clear();
          ctx.changed = true;
          continue;
        }
        if (n == 1 && statements[0].is(StmtKind::Return) && !statements[0].jump_value() &&
            !(statements[0].options() & AstFlags::BREAK) && fold_return) {
          statements.clear();
          ctx.changed = true;
          continue;
        }
        if (n == 0)
          break;
        Stmt &last = statements.back();
        bool rule7 = false;
        if (n >= 2 && last.is(StmtKind::Return) && !last.jump_value()) {
          if (!fold_return || (last.options() & AstFlags::BREAK)) {
            rule7 = !fold_return;
          } else if (value_less(statements[n - 2].kind())) {
            // "x = 1; return" ends without a value either way, so the return can go.
            statements.pop_back();
            ctx.changed = true;
            continue;
          } else {
            // In "f(); return" a noop takes the place of the return: without it, the value of the
            // call would become the value of the block.
            last = Stmt::noop(last.pos());
            ctx.changed = true;
            continue;
          }
        }
        if (!rule7 && fold_return && last.is(StmtKind::Return) && last.jump_value() &&
            !(last.options() & AstFlags::BREAK)) {
          // The value keeps its own position (the return's only when it has none): a failure
          // inside it reports where it does unoptimized, not at the "return" keyword.
          Expr value = std::move(*last.jump_value());
          expr_set_position(value,
                            expr_position(value).is_none() ? last.pos() : expr_position(value));
          // "return x + 1" becomes "x + 1". The next round then finds a value-giving statement at
          // the end and stops.
          last = Stmt::expr(std::move(value));
          ctx.changed = true;
          continue;
        }
        if (!rule7) {
          // A noop behind a value-giving statement hides that value, so this ending is settled and
          // must not be trimmed.
          if (n == 1 || value_giving(last.kind()) ||
              (last.is(StmtKind::Noop) && value_giving(statements[n - 2].kind())))
            break;
        }
        if (!pure(last))
          break;
        // n is at least 2 here: rule7 is set only in that case, and without it the test above has
        // already stopped at n == 1.
        if (value_less(statements[n - 2].kind())) {
          statements.pop_back();
        } else {
          // The statement before may give a value, so a noop must remain to hide it. If the last
          // one is a noop already, the loop has to stop, or it would replace it again and again.
          if (last.is(StmtKind::Noop))
            break;
          last = Stmt::noop(stmt_position(last));
        }
        ctx.changed = true;
      }
    } else {
      for (;;) {
        if (statements.empty())
          break;
        const Stmt &last = statements.back();
        if (statements.size() == 1 && pure(last)) {
          statements.clear();
          ctx.changed = true;
          continue;
        }
        // The value is unused here, so a return goes if its operand is absent or pure. An impure
        // operand keeps it, for the sake of its effects.
        if (last.is(StmtKind::Return) && !(last.options() & AstFlags::BREAK) && fold_return &&
            (!last.jump_value() || expr_is_pure(*last.jump_value()))) {
          statements.pop_back();
          ctx.changed = true;
          continue;
        }
        if (pure(last)) {
          statements.pop_back();
          ctx.changed = true;
          continue;
        }
        break;
      }
    }

    // The next pass pushes the same names again, so those of this one are dropped.
    ctx.known.resize(known_len);
    if (!ctx.changed)
      break;
  }
  ctx.substitute = saved_substitute;
  // The last pass ends with ctx.changed false, so the count tells whether an earlier one changed
  // something: a fold in pass 1 and a quiet pass 2 give passes == 2.
  ctx.changed = changed_on_entry || flattened || passes > 1;
}

std::optional<Expr> Context::find_constant(std::string_view name) const {
  // Searched from the newest entry back, so the innermost declaration wins. One without a value
  // ends the search with nullopt instead of falling through to the caller's value.
  for (const auto &k : std::views::reverse(known)) {
    if (k.name == name)
      return k.value ? std::optional<Expr>(k.value->clone()) : std::nullopt;
  }
  // Of the caller's values only the literal kinds stand in for a name. An array, map or function
  // pointer would become a value constant that every evaluation copies whole, where the run
  // reads the caller's value in place; their entries are still folded by the property and
  // index rules.
  if (const Dynamic *v = outer_value(name))
    return literal_expr(*v, Position{});
  return std::nullopt;
}

const Dynamic *Context::outer_value(std::string_view name) const {
  // An entry in known hides the caller's value even when it holds no constant. An unset hook is
  // caught here, before the call below.
  if (!reads_outer || !hooks.outer_value ||
      std::ranges::any_of(known, [&](const Known &k) { return k.name == name; }))
    return nullptr;
  return hooks.outer_value(name);
}

bool Context::lib_has_script_fn(std::string_view name, std::size_t params) const {
  // Only name and parameter count are compared, so a function with a this_type matches as well.
  return std::ranges::any_of(functions, [&](const ScriptFnDefPtr &f) {
    return f->name == name && f->params.size() == params;
  });
}

Expr constant_at(Expr value, Position pos) {
  // A clone of a known constant still carries the position of its initial value; this stamps it
  // with the one given.
  expr_set_position(value, pos);
  return value;
}

} // namespace scrivel::optimizer
