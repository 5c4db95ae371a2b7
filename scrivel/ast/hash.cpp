/*
 * Feeds a syntax tree into a KeyedHasher by walking it recursively. hash_expr_tree and hash_stmt
 * call each other through the block, list, call and flow helpers; both write the kind number
 * first, then the payload, then the position unless the payload has already covered it. Lists are
 * preceded by their length and optional parts by a 0 or 1, which keeps neighbouring fields from
 * running together. Positions are part of the input, so the same code elsewhere in a script feeds
 * different data. The order of the updates is part of the result, so reordering them changes the
 * hashes.
 */
#include "scrivel/ast/debug.h"
#include "scrivel/ast/nodes.h"
#include "scrivel/ast/script_fn_def.h"
#include "scrivel/types/keyed_hasher.h"
#include "scrivel/types/value_hash.h"

#include <cstring>

namespace scrivel {
namespace {

void hash_pos(Position p, KeyedHasher &h) {
  h.update(p.line);
  h.update(p.column);
}

void hash_span(const Span &s, KeyedHasher &h) {
  hash_pos(s.start, h);
  hash_pos(s.end, h);
}

void hash_ident(const Ident &i, KeyedHasher &h) {
  h.write_text(i.name);
  hash_pos(i.pos, h);
}

// Zero stands for "no index" here, so it feeds a lone 0, while index 3 feeds 1 and then 3.
void hash_optional_index(std::size_t index, KeyedHasher &h) {
  if (index == 0) {
    h.update(0);
  } else {
    h.update(1);
    h.update(index);
  }
}

void hash_namespace(const Namespace &ns, KeyedHasher &h) {
  h.update(ns.path.size());
  for (const Ident &i : ns.path)
    hash_ident(i, h);
  hash_optional_index(ns.index, h);
}

// The span is fed even for an empty block, so two empty blocks at different places still differ.
void hash_block(const StmtBlock &b, KeyedHasher &h) {
  h.update(b.statements.size());
  for (const Stmt &s : b.statements)
    hash_stmt(s, h);
  hash_span(b.span, h);
}

void hash_list(const ExprList &list, KeyedHasher &h) {
  h.update(list.size());
  for (const Expr &e : list)
    hash_expr_tree(e, h);
}

// The precomputed call hashes are fed beside the name and arguments. The script hash is optional
// and so carries a 0 or 1 marker, while the native hash is written unconditionally.
void hash_call(const FnCallExpr &c, KeyedHasher &h) {
  hash_namespace(c.ns, h);
  h.write_text(c.name);
  if (c.hash.has_script) {
    h.update(1);
    h.update(c.hash.script);
  } else {
    h.update(0);
  }
  h.update(c.hash.native);
  hash_list(c.args, h);
  h.update(c.capture_parent_scope);
  // The marker separates an operator call from a named call that has the same text as its name.
  if (c.is_operator()) {
    h.update(1);
    hash_token(c.op_token, h);
  } else {
    h.update(0);
  }
}

// All three parts are fed even where the statement kind uses only two; an unused branch adds its
// zero count and its span.
void hash_flow(const FlowControl &f, KeyedHasher &h) {
  hash_expr_tree(f.expr, h);
  hash_block(f.body, h);
  hash_block(f.branch, h);
}

// Works on the bit pattern, not the numeric value, so 0.0 and -0.0 feed different bytes although
// they compare equal.
void hash_float(double v, KeyedHasher &h) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  char bytes[8];
  // Shifting puts the lowest byte first on any machine: 1.0 is 0x3ff0000000000000 and gives six
  // zero bytes, then 0xf0 and 0x3f.
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  h.update(8);
  h.write_bytes(std::string_view(bytes, 8));
}

// A constant or a syntax's state by its value, so that the same text compiled twice names its
// anonymous functions alike; a value that cannot be hashed falls back to its identity.
void hash_constant(const std::shared_ptr<const Dynamic> &value, KeyedHasher &h) {
  if (!value)
    dynamic_hash(Dynamic(), h);
  else if (dynamic_can_hash(*value))
    dynamic_hash(*value, h);
  else
    h.update(reinterpret_cast<std::uintptr_t>(value.get()));
}

} // namespace

// The kind number comes first so that payloads of the same shape stay apart: an Array and an Or
// with equal operands differ only there.
void hash_expr_tree(const Expr &e, KeyedHasher &h) {
  h.update(static_cast<std::uint64_t>(e.kind()));
  switch (e.kind()) {
  case ExprKind::ValueConstant:
    // The definition is tested first because constant_value() is null for such a node and would be
    // fed as a default Dynamic.
    if (const auto &def = e.constant_fn_def()) {
      // A function pointer without curried values, as the value hash feeds it.
      h.update(9);
      h.write_text(def->name);
      h.update(0);
    } else {
      hash_constant(e.constant_value(), h);
    }
    break;
  case ExprKind::BooleanConstant:
    h.update(e.bool_value());
    break;
  case ExprKind::IntegerConstant:
    // The cast wraps negative numbers modulo 2^64, so -1 is fed as the largest 64-bit value and
    // distinct integers stay distinct.
    h.update(static_cast<std::uint64_t>(e.int_value()));
    break;
  case ExprKind::FloatConstant:
    hash_float(e.float_value(), h);
    break;
  case ExprKind::CharConstant:
    h.update(e.char_value());
    break;
  case ExprKind::StringConstant:
    h.write_text(e.string_value());
    break;
  case ExprKind::InterpolatedString:
  case ExprKind::Array:
  case ExprKind::And:
  case ExprKind::Or:
  case ExprKind::Coalesce:
    hash_list(e.list(), h);
    break;
  case ExprKind::Map:
    h.update(e.map().entries.size());
    for (const auto &[key, value] : e.map().entries) {
      hash_ident(key, h);
      hash_expr_tree(value, h);
    }
    // The template: every key once, in order of first appearance, with a unit value.
    h.update(e.map().entries.size());
    for (const auto &entry : e.map().entries) {
      h.write_text(entry.first.name);
      h.update(0);
    }
    break;
  case ExprKind::Variable: {
    const VariableRef &v = e.variable();
    // A variable has two slot hints, the wide one in its record and the short one in the node's
    // extra byte. Both are fed, so the same name resolved to another slot hashes differently.
    hash_optional_index(v.index, h);
    h.write_text(v.name);
    hash_namespace(v.ns, h);
    h.update(v.hash);
    hash_optional_index(e.extra(), h);
    break;
  }
  case ExprKind::Property: {
    // The record's own position is not fed; the node's position follows after the switch.
    const PropertyAccess &p = e.property();
    h.write_text(p.getter.name);
    h.update(p.getter.hash);
    h.write_text(p.setter.name);
    h.update(p.setter.hash);
    h.write_text(p.name);
    break;
  }
  case ExprKind::MethodCall:
  case ExprKind::FnCall:
    hash_call(e.call(), h);
    break;
  case ExprKind::Stmt:
    hash_block(e.block(), h);
    // Returns before the shared position update, since hash_block has fed the span and this kind's
    // own position field stays 0/0.
    return;
  case ExprKind::Dot:
  case ExprKind::Index:
    hash_expr_tree(e.binary().lhs, h);
    hash_expr_tree(e.binary().rhs, h);
    // The flags byte keeps a.b apart from a?.b, whose operands may otherwise be identical.
    h.update(e.extra());
    break;
  case ExprKind::Custom: {
    const CustomExpr &c = e.custom_expr();
    hash_list(c.inputs, h);
    h.update(c.tokens.size());
    for (const ImmutableString &t : c.tokens)
      h.write_text(t);
    hash_constant(c.state, h);
    h.update(c.scope_may_be_changed);
    h.update(c.self_terminated);
    break;
  }
  case ExprKind::Unit:
  case ExprKind::ThisPtr:
    break;
  }
  hash_pos(e.pos(), h);
}

// Cases that break go on to the statement position at the end. Those that return have already fed
// a position through their operator, span, expression or names.
void hash_stmt(const Stmt &s, KeyedHasher &h) {
  h.update(static_cast<std::uint64_t>(s.kind()));
  switch (s.kind()) {
  case StmtKind::Noop:
    break;
  case StmtKind::If:
  case StmtKind::While:
  case StmtKind::TryCatch:
    hash_flow(s.flow(), h);
    break;
  case StmtKind::Switch: {
    const SwitchStmt &sw = s.switch_stmt();
    hash_expr_tree(sw.subject, h);
    const SwitchCasesCollection &c = sw.cases;
    h.update(c.expressions.size());
    // Arms are fed in source order, because the case table, the ranges and the default refer to
    // them by index.
    for (const BinaryExpr &arm : c.expressions) {
      hash_expr_tree(arm.lhs, h);
      hash_expr_tree(arm.rhs, h);
    }
    h.update(c.cases.size());
    for (const auto &[hash, arms] : c.cases) {
      h.update(hash);
      h.update(arms.size());
      // Each arm index is written as eight bytes, lowest first, so 258 gives 2, 1 and six zeros.
      // The count before the loop tells where the indices end.
      for (std::size_t a : arms) {
        char bytes[8];
        for (int i = 0; i < 8; ++i)
          bytes[i] = static_cast<char>((static_cast<std::uint64_t>(a) >> (8 * i)) & 0xff);
        h.write_bytes(std::string_view(bytes, 8));
      }
    }
    h.update(c.ranges.size());
    // An inclusive range feeds one extra 0 after its end: 1..=5 for arm 2 gives 1, 1, 5, 0, 2, and
    // the exclusive 1..5 gives 0, 1, 5, 2.
    for (const SwitchRange &r : c.ranges) {
      h.update(r.inclusive ? 1 : 0);
      h.update(static_cast<std::uint64_t>(r.start));
      h.update(static_cast<std::uint64_t>(r.end));
      if (r.inclusive)
        h.update(0);
      h.update(r.index);
    }
    if (c.has_def_case) {
      h.update(1);
      h.update(c.def_case);
    } else {
      h.update(0);
    }
    break;
  }
  case StmtKind::Do:
    hash_flow(s.flow(), h);
    // The options tell "until" from "while", which the condition and body alone do not show.
    h.update(s.options());
    break;
  case StmtKind::For: {
    const ForLoop &f = s.for_loop();
    hash_ident(f.var, h);
    // An empty counter name means the loop has none, so only the marker is fed and the counter's
    // position is left out.
    if (f.counter.name.empty()) {
      h.update(0);
    } else {
      h.update(1);
      hash_ident(f.counter, h);
    }
    hash_flow(f.flow, h);
    break;
  }
  case StmtKind::Var: {
    const VarDecl &v = s.var_decl();
    hash_ident(v.name, h);
    hash_expr_tree(v.init, h);
    hash_optional_index(v.index, h);
    h.update(s.options());
    break;
  }
  case StmtKind::Assignment: {
    const AssignmentStmt &a = s.assignment();
    // Both hashes, tokens and texts are fed, so x += 1 and x = x + 1 do not feed alike.
    h.update(a.op.hash_op_assign);
    h.update(a.op.hash_op);
    hash_token(a.op.op_assign, h);
    h.write_text(a.op.op_assign_syntax);
    hash_token(a.op.op, h);
    h.write_text(a.op.op_syntax);
    hash_pos(a.op.pos, h);
    hash_expr_tree(a.bin.lhs, h);
    hash_expr_tree(a.bin.rhs, h);
    return;
  }
  case StmtKind::FnCall:
    hash_call(s.call(), h);
    break;
  case StmtKind::Block:
    hash_block(s.block(), h);
    return;
  case StmtKind::Expr:
    hash_expr_tree(s.expr(), h);
    return;
  case StmtKind::BreakLoop:
  case StmtKind::Return:
    // The jump value may be null, as in a bare "break" or "return"; the options then tell break
    // from continue and return from throw.
    if (s.jump_value()) {
      h.update(1);
      hash_expr_tree(*s.jump_value(), h);
    } else {
      h.update(0);
    }
    h.update(s.options());
    break;
  case StmtKind::Import:
    hash_expr_tree(s.import().path, h);
    hash_ident(s.import().alias, h);
    break;
  case StmtKind::Export:
    hash_ident(s.export_stmt().name, h);
    hash_ident(s.export_stmt().alias, h);
    break;
  case StmtKind::Share:
    h.update(s.share_list().size());
    for (const ShareEntry &e : s.share_list()) {
      hash_ident(e.name, h);
      hash_optional_index(e.index, h);
    }
    return;
  }
  hash_pos(s.pos(), h);
}

} // namespace scrivel
