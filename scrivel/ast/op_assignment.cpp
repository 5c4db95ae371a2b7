/*
 * Maps compound-assignment tokens to their binary operators and back, and builds the OpAssignment
 * record that an assignment statement holds. The two switch tables are inverses of each other and
 * must be extended together. NoToken is their shared "no match" answer, on which the symbol test
 * and the record builder rely.
 */
#include "scrivel/ast/nodes.h"
#include "scrivel/support/internal_error.h"

#include <fmt/format.h>

namespace scrivel {

TokenKind op_of_compound_assignment(TokenKind compound) {
  switch (compound) {
  case TokenKind::PlusAssign:
    return TokenKind::Plus;
  case TokenKind::MinusAssign:
    return TokenKind::Minus;
  case TokenKind::MultiplyAssign:
    return TokenKind::Multiply;
  case TokenKind::DivideAssign:
    return TokenKind::Divide;
  case TokenKind::LeftShiftAssign:
    return TokenKind::LeftShift;
  case TokenKind::RightShiftAssign:
    return TokenKind::RightShift;
  case TokenKind::AndAssign:
    return TokenKind::Ampersand;
  case TokenKind::OrAssign:
    return TokenKind::Pipe;
  case TokenKind::XOrAssign:
    return TokenKind::XOr;
  case TokenKind::ModuloAssign:
    return TokenKind::Modulo;
  case TokenKind::PowerOfAssign:
    return TokenKind::PowerOf;
  default:
    return TokenKind::NoToken;
  }
}

// An operator missing here makes is_op_assignment_symbol false for it, even if the reverse table
// knows its compound form.
TokenKind compound_assignment_of(TokenKind op) {
  switch (op) {
  case TokenKind::Plus:
    return TokenKind::PlusAssign;
  case TokenKind::Minus:
    return TokenKind::MinusAssign;
  case TokenKind::Multiply:
    return TokenKind::MultiplyAssign;
  case TokenKind::Divide:
    return TokenKind::DivideAssign;
  case TokenKind::Modulo:
    return TokenKind::ModuloAssign;
  case TokenKind::PowerOf:
    return TokenKind::PowerOfAssign;
  case TokenKind::LeftShift:
    return TokenKind::LeftShiftAssign;
  case TokenKind::RightShift:
    return TokenKind::RightShiftAssign;
  case TokenKind::Ampersand:
    return TokenKind::AndAssign;
  case TokenKind::Pipe:
    return TokenKind::OrAssign;
  case TokenKind::XOr:
    return TokenKind::XOrAssign;
  default:
    return TokenKind::NoToken;
  }
}

bool is_op_assignment_symbol(TokenKind op) {
  return compound_assignment_of(op) != TokenKind::NoToken;
}

// For PlusAssign the record holds both "+=" and "+" with a hash for each. The operator is looked
// up first, so a token such as Equals ends in the internal error before a record is built.
OpAssignment op_assignment_from_token(TokenKind compound, Position pos) {
  const TokenKind op = op_of_compound_assignment(compound);
  if (op == TokenKind::NoToken)
    internal_error(fmt::format("{} is not an op-assignment operator", token_kind_name(compound)));
  OpAssignment a;
  a.op_assign = Token(compound);
  a.op_assign_syntax = token_literal_syntax(compound);
  a.op = Token(op);
  a.op_syntax = token_literal_syntax(op);
  // The hashes are taken from the syntax texts, which must be set before this. The 2 counts the
  // arguments: the target's value and the right-hand operand.
  a.hash_op_assign = function_call_hash(a.op_assign_syntax, 2);
  a.hash_op = function_call_hash(a.op_syntax, 2);
  a.pos = pos;
  return a;
}

// Uses Equals for both tokens, which is what is_plain() tests, and leaves both hashes at 0 because
// no operator function is involved.
OpAssignment OpAssignment::plain(Position pos) {
  OpAssignment a;
  a.op_assign = Token(TokenKind::Equals);
  a.op_assign_syntax = "=";
  a.op = Token(TokenKind::Equals);
  a.op_syntax = "=";
  a.pos = pos;
  return a;
}

} // namespace scrivel
