/*
 * Parses array literals, interpolated strings and object map literals into expression nodes. In
 * each case the opening token is still unread on entry, and its position becomes that of the node.
 * The array and map loops test for the closing token at the top of each round, which lets both end
 * in a trailing comma and lets them be empty. Elements are parsed one nesting level deeper, so
 * nested literals run into the depth limit.
 */
#include "scrivel/parser/parser_impl.h"
#include "scrivel/support/internal_error.h"

#include <algorithm>

namespace scrivel::parser {
namespace {

using K = TokenKind;

} // namespace

Result<Expr> Parser::parse_array_literal(CompileState &st, NestingContext ctx) {
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  const Position pos = tokens().next().pos;
  const std::uint64_t limit = ctx.max_level == 0 ? hard_nesting_limit : ctx.max_level;
  // An array that stands right at the depth limit may still be empty: [] gets through because the
  // closing bracket is tested first, while [1] fails with ExprTooDeep at the opening bracket. With
  // a max_level of 0 the hard limit takes over.
  const bool at_limit = inner.level >= limit;
  const std::uint64_t max_items = options().array_size_limit;
  ExprList items;
  for (;;) {
    const TokenAt &t = tokens().peek();
    if (t.token.is(K::RightBracket)) {
      tokens().next();
      break;
    }
    if (t.token.is(K::Eof))
      return std::unexpected(missing_token("]", "to end this array literal", t.pos));
    if (at_limit)
      return std::unexpected(error_at(ParseErrorKindTag::ExprTooDeep, pos));
    // Tested before the next item is parsed. With a limit of 2, [1, 2] and [1, 2, ] pass, as the
    // loop meets the closing bracket first, and [1, 2, 3] fails at the position of the 3.
    if (max_items != 0 && items.size() >= max_items)
      return std::unexpected(error_at(ParseErrorKindTag::LiteralTooLarge, t.pos,
                                      "Size of array literal", {}, max_items));
    NestingContext item_ctx = SELVOR_TRY(enter_nested(inner));
    Expr item = SELVOR_TRY(parse_expression(st, item_ctx));
    items.push_back(std::move(item));
    const TokenAt &sep = tokens().peek();
    if (sep.token.is(K::Comma)) {
      tokens().next();
      continue;
    }
    if (sep.token.is(K::RightBracket))
      continue;
    if (sep.token.is(K::LexError))
      return std::unexpected(lex_error_of(sep));
    if (sep.token.is(K::Eof))
      return std::unexpected(missing_token("]", "to end this array literal", sep.pos));
    return std::unexpected(
        missing_token(",", "to separate the items of this array literal", sep.pos));
  }
  items.shrink_to_fit();
  return Expr::array(std::move(items), pos);
}

Result<Expr> Parser::parse_interpolated(CompileState &st, NestingContext ctx) {
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  TokenAt first = tokens().next();
  const Position pos = first.pos;
  ExprList parts;
  parts.reserve(4);
  auto add_text = [&](const TokenAt &t) {
    // Empty text is left out, so a string that begins or ends with a block, or has two blocks side
    // by side, gets no empty parts.
    if (!t.token.text().empty())
      parts.push_back(Expr::string(intern(t.token.text()), t.pos));
  };
  add_text(first);
  for (;;) {
    NestingContext block_ctx = inner;
    block_ctx.pos = tokens().peek().pos;
    Stmt block = SELVOR_TRY(parse_block(st, block_ctx));
    parts.push_back(Expr::stmt_block(std::make_unique<StmtBlock>(std::move(block.block()))));
    // parse_block stops at its closing brace without peeking past it, so the flag is in place
    // before the next token is read. That token must be lexed as string text; once next() has run
    // it would be too late.
    tokens().control().resume_back_quoted = true;
    TokenAt t = tokens().next();
    if (t.token.is(K::StringConstant)) {
      add_text(t);
      break;
    }
    if (t.token.is(K::InterpolatedString)) {
      add_text(t);
      continue;
    }
    if (t.token.is(K::LexError))
      return std::unexpected(lex_error_of(t));
    internal_error("expected the text of an interpolated string");
  }
  if (parts.empty())
    return Expr::string(ImmutableString(), pos);
  parts.shrink_to_fit();
  return Expr::interpolated(std::move(parts), pos);
}

Result<Expr> Parser::parse_map_literal(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  ctx.pos = pos;
  // The node keeps its entries only: the key template that creates the map with every key
  // in place is built from them when the tree is lowered for the evaluator.
  auto map = std::make_unique<MapLiteral>();
  const std::uint64_t limit = options().map_size_limit;
  for (;;) {
    const TokenAt &t = tokens().peek();
    if (t.token.is(K::RightBrace)) {
      tokens().next();
      break;
    }
    if (t.token.is(K::Eof))
      return std::unexpected(missing_token("}", "to end this object map literal", t.pos));
    TokenAt key = tokens().next();
    Ident ident;
    switch (key.token.kind()) {
    case K::Identifier:
      if (ctx.has(ContextBit::QUOTED_KEYS))
        return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, key.pos));
      [[fallthrough]];
    case K::StringConstant:
      if (std::ranges::any_of(map->entries,
                              [&](const auto &e) { return e.first.name == key.token.text(); }))
        return std::unexpected(
            error_at(ParseErrorKindTag::DuplicatedProperty, key.pos, key.token.text()));
      ident = Ident{intern(key.token.text()), key.pos};
      break;
    case K::InterpolatedString:
      return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, key.pos));
    case K::Reserved:
      // Only a reserved word that could be a name is reported as reserved. A reserved symbol falls
      // through to the general errors below.
      if (is_valid_identifier(key.token.text()))
        return std::unexpected(error_at(ParseErrorKindTag::Reserved, key.pos, key.token.text()));
      [[fallthrough]];
    default:
      if (key.token.is(K::LexError))
        return std::unexpected(lex_error_of(key));
      // Before the first property a wrong token is taken as a missing closing brace; after it, as
      // a missing property name.
      if (map->entries.empty())
        return std::unexpected(missing_token("}", "to end this object map literal", key.pos));
      return std::unexpected(error_at(ParseErrorKindTag::PropertyExpected, key.pos));
    }
    TokenAt colon = tokens().next();
    if (colon.token.is(K::LexError))
      return std::unexpected(lex_error_of(colon));
    if (!colon.token.is(K::Colon))
      return std::unexpected(missing_token(
          ":", "to follow the property '" + ident.name.str() + "' in this object map literal",
          colon.pos));
    // The new property is not in entries yet, so with a limit of 2 the third one fails here, after
    // its colon and before its value is parsed.
    if (limit != 0 && map->entries.size() >= limit)
      return std::unexpected(error_at(ParseErrorKindTag::LiteralTooLarge, tokens().peek().pos,
                                      "Number of properties in object map literal", {}, limit));
    NestingContext inner = SELVOR_TRY(enter_nested(ctx));
    Expr value = SELVOR_TRY(parse_expression(st, inner));
    map->entries.emplace_back(std::move(ident), std::move(value));
    const TokenAt &sep = tokens().peek();
    if (sep.token.is(K::Comma)) {
      tokens().next();
      continue;
    }
    if (sep.token.is(K::RightBrace))
      continue;
    // A name right after a value looks like the next property, so the message asks for a comma.
    // Other tokens, a quoted key among them, get the message about the closing brace.
    if (sep.token.is(K::Identifier))
      return std::unexpected(
          missing_token(",", "to separate the items of this object map literal", sep.pos));
    if (sep.token.is(K::LexError))
      return std::unexpected(lex_error_of(sep));
    return std::unexpected(missing_token("}", "to end this object map literal", sep.pos));
  }
  map->entries.shrink_to_fit();
  return Expr::map(std::move(map), pos);
}

} // namespace scrivel::parser
