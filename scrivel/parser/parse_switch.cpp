/*
 * Parses a switch into a list of condition and result blocks plus lookup tables that refer to
 * those blocks by index. Each pass of the main loop reads one case: its values or the default
 * mark, an optional guard, the arrow, the result and the separator. The values are checked and
 * entered in the tables only after the result has been parsed, once the block's index is known.
 */
#include "scrivel/parser/literal_hash.h"
#include "scrivel/parser/parser_impl.h"
#include "scrivel/types/keyed_hasher.h"

namespace scrivel::parser {
namespace {

using K = TokenKind;

bool refuse_pipe(const Token &t) { return token_is_not_pipe(t); }

} // namespace

Result<Stmt> Parser::parse_switch(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  Expr subject = SELVOR_TRY(parse_expression(st, inner));
  {
    TokenAt open = tokens().next();
    if (open.token.is(K::LexError))
      return std::unexpected(lex_error_of(open));
    if (!open.token.is(K::LeftBrace))
      return std::unexpected(missing_token("{", "to start a switch block", open.pos));
  }
  auto sw = std::make_unique<SwitchStmt>();
  sw->subject = std::move(subject);
  SwitchCasesCollection &cases = sw->cases;
  Position default_pos;
  for (;;) {
    const TokenAt &t = tokens().peek();
    if (t.token.is(K::RightBrace)) {
      tokens().next();
      break;
    }
    if (t.token.is(K::Eof))
      return std::unexpected(missing_token("}", "to end this switch block", t.pos));
    // Reached only when another case follows the default, so the default must come last. The
    // closing brace is tested earlier, which lets a default end with a comma.
    if (cases.has_def_case)
      return std::unexpected(error_at(ParseErrorKindTag::WrongSwitchDefaultCase, default_pos));

    ExprList values;
    Expr condition = Expr::boolean(true, Position::none());
    const bool is_default = t.token.is(K::Underscore);
    if (is_default) {
      default_pos = tokens().next().pos;
      if (const auto [ok, at] = eat_token_if(K::If); ok)
        return std::unexpected(error_at(ParseErrorKindTag::WrongSwitchCaseCondition, at));
    } else {
      do {
        // While the filter is set, "|" ends an expression instead of acting as an operator, so 1 |
        // 2 reads as two case values. The old filter is put back before the error check, so both
        // paths leave the state as it was.
        const TokenFilter saved = st.expression_filter;
        st.expression_filter = refuse_pipe;
        Result<Expr> value = parse_expression(st, inner);
        st.expression_filter = saved;
        if (!value)
          return std::unexpected(
              error_at(ParseErrorKindTag::ExprExpected, value.error().position, "literal"));
        values.push_back(std::move(*value));
      } while (eat(K::Pipe));
      if (eat(K::If)) {
        // Catches a guard with nothing between "if" and a brace before the brace can be read as
        // the start of an expression.
        if (const TokenAt &b = tokens().peek(); b.token.is(K::LeftBrace))
          return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, b.pos, "a boolean"));
        Expr guard = SELVOR_TRY(parse_expression(st, inner));
        condition = SELVOR_TRY(require_boolean_condition(std::move(guard)));
        SELVOR_TRY(reject_assignment_typo());
      }
    }
    {
      TokenAt arrow = tokens().next();
      if (arrow.token.is(K::LexError))
        return std::unexpected(lex_error_of(arrow));
      if (!arrow.token.is(K::DoubleArrow))
        return std::unexpected(missing_token("=>", "in this switch case", arrow.pos));
    }
    Expr result;
    bool self_terminated = false;
    // With ONE_EXPRESSION set, the result stays a plain expression and self_terminated stays
    // false, so a comma is required between cases.
    if (inner.has(ContextBit::ONE_EXPRESSION)) {
      result = SELVOR_TRY(parse_expression(st, inner));
    } else {
      Stmt body = SELVOR_TRY(parse_stmt(st, inner));
      // Must be read before body is moved into the block on the next line.
      self_terminated = stmt_is_self_terminated(body);
      result = Expr::stmt_block(std::make_unique<StmtBlock>(stmt_into_block(std::move(body))));
    }
    // Taken before the push, so it is the position of the new block. The default, the ranges and
    // the hash table all store this number.
    const std::size_t index = cases.expressions.size();
    cases.expressions.push_back(BinaryExpr{std::move(condition), std::move(result)});
    if (is_default) {
      cases.def_case = index;
      cases.has_def_case = true;
    }
    for (const Expr &value : values) {
      KeyedHasher h;
      if (!hash_literal(value, h))
        return std::unexpected(
            error_at(ParseErrorKindTag::ExprExpected, expr_start_position(value), "a literal"));
      // A plain number may not follow a recorded range, even within one case: 7 | 1..5 is
      // accepted, but 1..5 | 7 is refused.
      const bool number = value.is(ExprKind::IntegerConstant) || value.is(ExprKind::FloatConstant);
      if (number && !cases.ranges.empty())
        return std::unexpected(
            error_at(ParseErrorKindTag::WrongSwitchIntegerCase, expr_start_position(value)));
      if (const std::optional<RangeValue> r = literal_range(value)) {
        // Ranges that hold no value are not recorded: 5..=5 passes because 5 <= 5, while 5..5
        // fails because 5 < 5.
        if (r->inclusive ? r->start <= r->end : r->start < r->end)
          cases.ranges.push_back(SwitchRange{r->start, r->end, r->inclusive, index});
      }
      // Equal values share one entry that lists their blocks in source order, so a guarded 1
      // followed by a plain 1 gives the list 0, 1.
      cases.cases[h.finish()].push_back(index);
    }
    const TokenAt &sep = tokens().peek();
    if (sep.token.is(K::Comma)) {
      tokens().next();
      continue;
    }
    // The brace is left in place for the top of the loop, which consumes it and ends the switch.
    if (sep.token.is(K::RightBrace))
      continue;
    if (sep.token.is(K::LexError))
      return std::unexpected(lex_error_of(sep));
    if (sep.token.is(K::Eof))
      return std::unexpected(missing_token("}", "to end this switch block", sep.pos));
    // A result that ends itself, such as a block, may be followed directly by the next case
    // without a comma.
    if (!self_terminated)
      return std::unexpected(
          missing_token(",", "to separate the items in this switch block", sep.pos));
  }
  return Stmt::switch_(std::move(sw), pos);
}

} // namespace scrivel::parser
