#pragma once

// The payload records of the syntax tree's nodes.

#include "scrivel/ast/call_hashes.h"
#include "scrivel/ast/expr.h"
#include "scrivel/ast/flags.h"
#include "scrivel/ast/ident.h"
#include "scrivel/ast/stmt.h"
#include "scrivel/tokenizer/token.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace scrivel {

// Dot and Index: in a chain the right side is again a Dot or Index whose lhs is the next link.
struct BinaryExpr {
  Expr lhs;
  Expr rhs;
};

// An object map literal: entries in source order (keys may repeat only when the parser
// allowed it; the evaluator stores each value under its key, in order).
struct MapLiteral {
  ShortList<std::pair<Ident, Expr>, 3> entries;
};

struct VariableRef {
  // Wide slot hint (distance from the end of the scope) when the node's extra holds none.
  std::size_t index = 0;
  ImmutableString name;
  Namespace ns;
  // Hash of the qualified name, to find the variable in a module.
  std::uint64_t hash = 0;
};

struct NameAndHash {
  ImmutableString name;
  std::uint64_t hash = 0;
};

// A property name on the right of a dot, with its getter ("get$" + name, 1 argument) and setter
// ("set$" + name, 2 arguments).
struct PropertyAccess {
  NameAndHash getter;
  NameAndHash setter;
  ImmutableString name;
  Position pos;
};

struct FnCallExpr {
  Namespace ns;
  // The function name, or the operator's text.
  ImmutableString name;
  CallHashes hash;
  ExprList args;
  // Written with "!": the script function runs in the caller's scope.
  bool capture_parent_scope = false;
  // The operator the call stands for (+, ==, in ...); NoToken for a named call.
  Token op_token;

  bool is_operator() const { return op_token.kind() != TokenKind::NoToken; }
};

FnCallExpr clone_fn_call(const FnCallExpr &call);

struct CustomExpr {
  ExprList inputs;
  ShortList<ImmutableString, 5> tokens;
  std::shared_ptr<const Dynamic> state;
  bool scope_may_be_changed = false;
  bool self_terminated = false;
};

// If: condition, then, else. While/Do: condition, body. TryCatch: catch variable (a Variable
// expression, or Unit), try block, catch block.
struct FlowControl {
  Expr expr;
  StmtBlock body;
  StmtBlock branch;
};

// One integer range arm of a switch.
struct SwitchRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool inclusive = false;
  std::size_t index = 0;
};

struct SwitchCasesCollection {
  // One arm per case in source order, the default included: lhs the guard (BooleanConstant
  // true when none), rhs the value (a Stmt kind expression for a block arm).
  ShortList<BinaryExpr, 5> expressions;
  // Keyed hash of a constant case value (dynamic_hash) -> arm indices in source order.
  std::unordered_map<std::uint64_t, ShortList<std::size_t, 2>> cases;
  ShortList<SwitchRange, 3> ranges;
  std::size_t def_case = 0;
  bool has_def_case = false;
};

struct SwitchStmt {
  Expr subject;
  SwitchCasesCollection cases;
};

struct ForLoop {
  Ident var;
  // Empty name: no counter.
  Ident counter;
  // expr: what is iterated; body: the loop body.
  FlowControl flow;
};

struct VarDecl {
  Ident name;
  Expr init;
  // When non-zero, the declaration reuses this existing scope slot.
  std::size_t index = 0;
};

struct OpAssignment {
  std::uint64_t hash_op_assign = 0;
  std::uint64_t hash_op = 0;
  // "+=" ..., or "=" for a plain assignment.
  Token op_assign;
  std::string_view op_assign_syntax;
  // "+" ..., or "=" for a plain assignment.
  Token op;
  std::string_view op_syntax;
  Position pos;

  bool is_plain() const { return op.kind() == TokenKind::Equals; }
  static OpAssignment plain(Position pos);
};

// From a compound-assignment token; any other token is an internal error.
OpAssignment op_assignment_from_token(TokenKind compound, Position pos);
// The binary operator of a compound assignment (PlusAssign -> Plus), or NoToken.
TokenKind op_of_compound_assignment(TokenKind compound);
// The compound assignment of a binary operator (Plus -> PlusAssign), or NoToken.
TokenKind compound_assignment_of(TokenKind op);
// Whether an operator has a compound-assignment form ("+", "**", "<<" ...; not "==" or "&&").
// NoToken stands for no token and gives false.
bool is_op_assignment_symbol(TokenKind op);

struct AssignmentStmt {
  OpAssignment op;
  BinaryExpr bin;
};

struct ImportStmt {
  Expr path;
  // Empty name: no alias.
  Ident alias;
};

struct ExportStmt {
  Ident name;
  Ident alias;
};

struct ShareEntry {
  Ident name;
  // Frame distance in the enclosing code; 0 when it must be found by name.
  std::size_t index = 0;
};

} // namespace scrivel
