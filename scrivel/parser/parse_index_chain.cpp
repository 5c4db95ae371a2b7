/*
 * Parses what follows an opening bracket that the caller has already consumed, and goes on through
 * any further brackets by calling itself. The chain binds to the right: a[b][c] becomes an index
 * node of a whose right side is an index node of b and c. When asked to check, it also refuses
 * index literals whose type cannot fit a literal on the left.
 */
#include "scrivel/parser/parser_impl.h"

namespace scrivel::parser {
namespace {

using K = TokenKind;

} // namespace

Result<Expr> Parser::parse_index_chain(CompileState &st, NestingContext ctx, Expr lhs,
                                       std::uint8_t flags, bool check) {
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  Expr index = SELVOR_TRY(parse_expression(st, inner));
  if (check) {
    const char *message = nullptr;
    const ExprKind ik = index.kind();
    const bool boolean =
        ik == ExprKind::BooleanConstant || ik == ExprKind::And || ik == ExprKind::Or;
    // Only a left side whose kind is known from its syntax is checked. A variable or call falls to
    // the default, as its type is not known while parsing. And and Or count as booleans whatever
    // their operands are.
    switch (lhs.kind()) {
    case ExprKind::IntegerConstant:
    case ExprKind::StringConstant:
    case ExprKind::InterpolatedString:
    case ExprKind::Array:
      if (boolean)
        message = "Array, string or bit-field expects integer index, not a boolean";
      else if (ik == ExprKind::FloatConstant)
        message = "Array, string or bit-field expects integer index, not a float";
      else if (ik == ExprKind::CharConstant)
        message = "Array, string or bit-field expects integer index, not a character";
      else if (ik == ExprKind::StringConstant || ik == ExprKind::InterpolatedString)
        message = "Array, string or bit-field expects numeric index, not a string";
      else if (ik == ExprKind::Unit)
        message = "Array, string or bit-field expects integer index, not ()";
      break;
    case ExprKind::Map:
      if (ik == ExprKind::IntegerConstant)
        message = "Object map expects string index, not a number";
      else if (ik == ExprKind::FloatConstant)
        message = "Object map expects string index, not a float";
      else if (ik == ExprKind::CharConstant)
        message = "Object map expects string index, not a character";
      else if (ik == ExprKind::Unit)
        message = "Object map expects string index, not ()";
      else if (boolean)
        message = "Object map expects string index, not a boolean";
      break;
    default:
      break;
    }
    if (message)
      return std::unexpected(
          error_at(ParseErrorKindTag::MalformedIndexExpr, expr_start_position(index), message));
  }
  const TokenAt &close = tokens().peek();
  if (close.token.is(K::LexError))
    return std::unexpected(lex_error_of(close));
  if (!close.token.is(K::RightBracket))
    return std::unexpected(
        missing_token("]", "for a matching [ in this index expression", close.pos));
  tokens().next();
  const TokenAt &more = tokens().peek();
  if (more.token.is(K::LeftBracket) || more.token.is(K::QuestionBracket)) {
    const std::uint8_t flags2 = more.token.is(K::QuestionBracket) ? AstFlags::NEGATED : 0;
    // Each further bracket sits one level deeper: the chain recurses here, when the tree is
    // dropped and when it is run, so a long run must meet the nesting limit.
    NestingContext next_ctx = inner;
    next_ctx.pos = more.pos;
    tokens().next();
    // The check is off for later links because lhs is then the previous index, not the value being
    // indexed. In [m][0]["k"] the inner call gets 0 as lhs, and checking would refuse "k" as an
    // index into an integer.
    Expr rest = SELVOR_TRY(parse_index_chain(st, next_ctx, std::move(index), flags2, false));
    return Expr::index(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(rest)}),
                       flags2, ctx.pos);
  }
  // BREAK is set on the last link alone, which marks where the chain stops.
  return Expr::index(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(index)}),
                     static_cast<std::uint8_t>(flags | AstFlags::BREAK), ctx.pos);
}

} // namespace scrivel::parser
