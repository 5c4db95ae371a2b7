/*
 * Parses the expression forms made of several parts: array and map literals, interpolated strings,
 * index chains, switch, and custom syntax driven by a step callback. The methods share one token
 * stream, read by peek and next, and go down into parse_expression, parse_block or parse_stmt with
 * a NestingContext that tracks depth. The literal and switch loops leave a closing token unread
 * after an item, so that the top of the loop is the one place that consumes it. Switch cases are
 * filed under a hash of their literal value, which the helpers at the top compute. Two stream
 * control flags, for back-quoted text and raw characters, must be set just before the token they
 * affect is read.
 */
#include "scrivel/parser/parser_impl.h"
#include "scrivel/support/internal_error.h"
#include "scrivel/types/keyed_hasher.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace scrivel::parser {
namespace {

using K = TokenKind;

// Value kind numbers as the value hash feeds them.
enum : std::uint64_t {
  // The kind number is fed ahead of the payload, so equal payloads of different kinds hash apart:
  // the integer 1 feeds 4 then 1, while true feeds 1 then 1. Changing a number here without
  // changing the value hash would stop switch cases from matching.
  kUnit = 0,
  kBool = 1,
  kString = 2,
  kChar = 3,
  kInt = 4,
  kFloat = 5,
  kArray = 6,
  kMap = 8,
  kHost = 11
};

// Hashes the exact bit pattern, not the numeric value, so 0.0 and -0.0 give different hashes
// although they compare equal.
void hash_float_value(double v, KeyedHasher &h) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // Shifting the bytes out lowest first gives the same order on every host, whatever its own byte
  // order.
  char bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  // The byte count goes in before the bytes, as a length prefix.
  h.update(8);
  h.write_bytes(std::string_view(bytes, 8));
}

// Bounds of a range written with literals. An open end has already been replaced by a number here,
// so start and end are both set.
struct RangeValue {
  std::int64_t start, end;
  bool inclusive;
};

// Recognises a range by its call form: an operator call with no namespace and two arguments. Each
// side may be an integer or be left out, which shows up as Unit, but not both. So `5..` gives 5 to
// INT64_MAX and `..=3` gives 0 to 3 inclusive, while `..` alone, or a bound that is a variable,
// gives nullopt.
std::optional<RangeValue> literal_range(const Expr &e) {
  if (!e.is(ExprKind::FnCall))
    return std::nullopt;
  const FnCallExpr &c = e.call();
  if (!c.ns.empty() || c.args.size() != 2 || (c.name != ".." && c.name != "..="))
    return std::nullopt;
  const Expr &a = c.args[0];
  const Expr &b = c.args[1];
  const bool ai = a.is(ExprKind::IntegerConstant), bi = b.is(ExprKind::IntegerConstant);
  if (!((ai && bi) || (ai && b.is(ExprKind::Unit)) || (a.is(ExprKind::Unit) && bi)))
    return std::nullopt;
  return RangeValue{ai ? a.int_value() : 0, bi ? b.int_value() : INT64_MAX, c.name == "..="};
}

// Feeds the value a literal expression stands for, as the value hash does; false when the
// expression has no constant value.
bool hash_literal(const Expr &e, KeyedHasher &h) {
  // On false the hasher may already hold part of the value, so the caller must throw it away. No
  // conversion is done between kinds: 1 and 1.0 feed different kind numbers and hash apart.
  switch (e.kind()) {
  case ExprKind::Unit:
    h.update(kUnit);
    return true;
  case ExprKind::BooleanConstant:
    h.update(kBool);
    h.update(e.bool_value());
    return true;
  case ExprKind::StringConstant:
    h.update(kString);
    h.write_text(e.string_value());
    return true;
  case ExprKind::CharConstant:
    h.update(kChar);
    h.update(e.char_value());
    return true;
  case ExprKind::IntegerConstant:
    h.update(kInt);
    h.update(static_cast<std::uint64_t>(e.int_value()));
    return true;
  case ExprKind::FloatConstant:
    h.update(kFloat);
    hash_float_value(e.float_value(), h);
    return true;
  // The parts are joined first and hashed as one plain string, so an interpolated string with
  // constant parts matches the same text written as an ordinary literal. One part without a
  // display text makes the whole string non-constant.
  case ExprKind::InterpolatedString: {
    std::string text;
    for (const Expr &part : e.list()) {
      const std::optional<std::string> d = literal_display_text(part);
      if (!d)
        return false;
      text += *d;
    }
    h.update(kString);
    h.write_text(text);
    return true;
  }
  case ExprKind::Array:
    if (!expr_is_constant(e))
      return false;
    h.update(kArray);
    // The size goes in before the items to keep nesting distinct: [[1], 2] and [[1, 2]] hold the
    // same integers but feed different sizes.
    h.update(e.list().size());
    for (const Expr &item : e.list())
      if (!hash_literal(item, h))
        return false;
    return true;
  case ExprKind::Map:
    if (!expr_is_constant(e))
      return false;
    h.update(kMap);
    h.update(e.map().entries.size());
    for (const auto &[key, value] : e.map().entries) {
      h.write_text(key.name);
      if (!hash_literal(value, h))
        return false;
    }
    return true;
  case ExprKind::FnCall: {
    const std::optional<RangeValue> r = literal_range(e);
    if (!r)
      return false;
    h.update(kHost);
    h.update(static_cast<std::uint64_t>(r->start));
    h.update(static_cast<std::uint64_t>(r->end));
    // The extra word is the only thing that tells 1..=5 from 1..5, since both feed the same start
    // and end.
    if (r->inclusive)
      h.update(0);
    return true;
  }
  default:
    return false;
  }
}

// Filter that parse_switch installs while it reads case values. It makes `|` end a value, so `1 |
// 2` is read as two alternatives and not as one binary expression.
bool refuse_pipe(const Token &t) { return token_is_not_pipe(t); }

} // namespace

// Expects the opening bracket to be the next token and consumes it without a check. A trailing
// comma is accepted, because after a comma the loop first looks for the closing bracket.
Result<Expr> Parser::parse_array_literal(CompileState &st, NestingContext ctx) {
  TRY(NestingContext inner, enter_nested(ctx));
  const Position pos = tokens().next().pos;
  const std::uint64_t limit = ctx.max_level == 0 ? kHardNestingLimit : ctx.max_level;
  // An array that sits exactly at the depth limit may still be empty. The flag delays the error
  // until an item is seen and then reports it at the opening bracket, not at the item. A max_level
  // of 0 stands for the hard limit, not for no nesting.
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
    // Checked before the item is parsed, so with a limit of 3 the array [1, 2, 3, 4] fails at the
    // 4, while [1, 2, 3,] passes because the bracket is seen first. A limit of 0 turns the check
    // off.
    if (max_items != 0 && items.size() >= max_items)
      return std::unexpected(error_at(ParseErrorKindTag::LiteralTooLarge, t.pos,
                                      "Size of array literal", {}, max_items));
    TRY(NestingContext item_ctx, enter_nested(inner));
    TRY(Expr item, parse_expression(st, item_ctx));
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

// Alternates between text tokens and code blocks. An InterpolatedString token means that a block
// follows its text, and a StringConstant token is the last piece. For `a${x}b${y}c` the parts are
// "a", the block x, "b", the block y and "c". Empty text adds no part, so `${x}` gives just the
// block.
Result<Expr> Parser::parse_interpolated(CompileState &st, NestingContext ctx) {
  TRY(NestingContext inner, enter_nested(ctx));
  TokenAt first = tokens().next();
  const Position pos = first.pos;
  ExprList parts;
  parts.reserve(4);
  auto add_text = [&](const TokenAt &t) {
    if (!t.token.text().empty())
      parts.push_back(Expr::string(intern(t.token.text()), t.pos));
  };
  add_text(first);
  for (;;) {
    NestingContext block_ctx = inner;
    block_ctx.pos = tokens().peek().pos;
    TRY(Stmt block, parse_block(st, block_ctx));
    parts.push_back(Expr::stmt_block(std::make_unique<StmtBlock>(std::move(block.block()))));
    // Tells the tokenizer to go on with string text after the block. It has to be set after the
    // block has been parsed and before the next read, or the text that follows would be tokenized
    // as code.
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
    // After a block the stream should give only text or a lexer error, so any other token is
    // treated as a broken internal rule and not as a script error.
    internal_error("expected the text of an interpolated string");
  }
  if (parts.empty())
    return Expr::string(ImmutableString(), pos);
  parts.shrink_to_fit();
  return Expr::interpolated(std::move(parts), pos);
}

// Expects the map's opening token next and consumes it unchecked. Depth is entered once for each
// value, from the same ctx, so sibling values sit at the same level and an empty map adds none.
Result<Expr> Parser::parse_map_literal(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  ctx.pos = pos;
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
      // Where keys must be quoted, a bare name is refused here. Otherwise it falls through and is
      // handled like a string key, so a and "a" count as the same property and cannot both appear.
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
      // A reserved word that looks like a name gets its own error, since it was probably meant as
      // a key. A reserved symbol falls through to the general errors.
      if (is_valid_identifier(key.token.text()))
        return std::unexpected(error_at(ParseErrorKindTag::Reserved, key.pos, key.token.text()));
      [[fallthrough]];
    default:
      if (key.token.is(K::LexError))
        return std::unexpected(lex_error_of(key));
      // With no entry read yet, the likely mistake is an unclosed map, so a closing brace is asked
      // for. After a comma a property name is what is missing.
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
    // Runs after the key and colon, so the error points at the value. With a limit of 2, #{a: 1,
    // b: 2, c: 3} fails at the 3. A limit of 0 means no limit.
    if (limit != 0 && map->entries.size() >= limit)
      return std::unexpected(error_at(ParseErrorKindTag::LiteralTooLarge, tokens().peek().pos,
                                      "Number of properties in object map literal", {}, limit));
    TRY(NestingContext inner, enter_nested(ctx));
    TRY(Expr value, parse_expression(st, inner));
    map->entries.emplace_back(std::move(ident), std::move(value));
    const TokenAt &sep = tokens().peek();
    if (sep.token.is(K::Comma)) {
      tokens().next();
      continue;
    }
    if (sep.token.is(K::RightBrace))
      continue;
    // A name right after a value suggests a forgotten comma, as in #{a: 1 b: 2}. Other tokens, the
    // end of input included, are reported as a missing closing brace.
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

// Called with the opening bracket already consumed. The chain nests to the right: for a[b][c] the
// first call reads b, sees another bracket and passes b on as the new lhs, which gives Index(a,
// Index(b, c)). The node built when no further bracket follows carries BREAK and so marks the end
// of the chain.
Result<Expr> Parser::parse_index_chain(CompileState &st, NestingContext ctx, Expr lhs,
                                       std::uint8_t flags, bool check) {
  TRY(NestingContext inner, enter_nested(ctx));
  TRY(Expr index, parse_expression(st, inner));
  // Catches only mismatches visible from the literal kinds, such as [1, 2]["x"]. When the lhs or
  // the index is a variable or a call, message stays null and the expression is accepted here.
  if (check) {
    const char *message = nullptr;
    const ExprKind ik = index.kind();
    const bool boolean =
        ik == ExprKind::BooleanConstant || ik == ExprKind::And || ik == ExprKind::Or;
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
    // The flag and position are copied before the bracket is consumed, since more refers to the
    // stream's look-ahead token.
    const std::uint8_t flags2 = more.token.is(K::QuestionBracket) ? AstFlags::NEGATED : 0;
    NestingContext next_ctx = inner;
    next_ctx.pos = more.pos;
    // Takes back the level entered above, because the recursive call enters one itself. Further
    // brackets in a flat chain therefore do not count as deeper nesting.
    --next_ctx.level;
    tokens().next();
    // Checking is off for the rest of the chain because lhs is now the previous index, not the
    // object being indexed. In m[0]["k"] the second call has the literal 0 as lhs, and the check
    // would wrongly reject "k" as an index into a number.
    TRY(Expr rest, parse_index_chain(st, next_ctx, std::move(index), flags2, false));
    return Expr::index(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(rest)}),
                       flags2, ctx.pos);
  }
  return Expr::index(std::make_unique<BinaryExpr>(BinaryExpr{std::move(lhs), std::move(index)}),
                     static_cast<std::uint8_t>(flags | AstFlags::BREAK), ctx.pos);
}

// Reads the subject and then one arm per turn of the loop. Each arm is values or `_`, an optional
// guard, `=>` and a body. Values are turned into hashes only after the body has been parsed, so an
// error in the body is reported before one about a value that is not a literal.
Result<Stmt> Parser::parse_switch(CompileState &st, NestingContext ctx) {
  const Position pos = tokens().next().pos;
  TRY(NestingContext inner, enter_nested(ctx));
  TRY(Expr subject, parse_expression(st, inner));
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
    // The default arm must be the last one. The error comes when something other than the closing
    // brace follows it, and it points at the `_`, not at the later arm. A trailing comma after the
    // default is still fine.
    if (cases.has_def_case)
      return std::unexpected(error_at(ParseErrorKindTag::WrongSwitchDefaultCase, default_pos));

    ExprList values;
    // An arm without a guard gets a constant true condition, so every stored arm has one.
    Expr condition = Expr::boolean(true, Position::none());
    const bool is_default = t.token.is(K::Underscore);
    if (is_default) {
      default_pos = tokens().next().pos;
      if (const auto [ok, at] = eat_token_if(K::If); ok)
        return std::unexpected(error_at(ParseErrorKindTag::WrongSwitchCaseCondition, at));
    } else {
      do {
        // The old filter is put back before the result is examined, so it is restored on failure
        // too, and a switch nested inside a case value leaves the outer filter as it found it.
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
        // Refused up front, because a brace here would otherwise be handed to parse_expression as
        // the start of the guard.
        if (const TokenAt &b = tokens().peek(); b.token.is(K::LeftBrace))
          return std::unexpected(error_at(ParseErrorKindTag::ExprExpected, b.pos, "a boolean"));
        TRY(Expr guard, parse_expression(st, inner));
        TRY(condition, require_boolean_condition(std::move(guard)));
        TRY_VOID(reject_assignment_typo());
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
    if (inner.has(ContextBit::ONE_EXPRESSION)) {
      TRY(result, parse_expression(st, inner));
    } else {
      TRY(Stmt body, parse_stmt(st, inner));
      // A self-terminated body lets the next arm follow without a comma. In the expression-only
      // branch the flag stays false, so a comma is needed there between arms.
      self_terminated = stmt_is_self_terminated(body);
      result = Expr::stmt_block(std::make_unique<StmtBlock>(stmt_into_block(std::move(body))));
    }
    // All the alternatives of an arm share this one slot: `1 | 2 => x` stores a single expression
    // and files its index under two hashes. The default arm has no values and is reached only
    // through def_case.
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
      const bool number = value.is(ExprKind::IntegerConstant) || value.is(ExprKind::FloatConstant);
      // Plain numbers must come before ranges: `7 => b, 0..5 => a` is accepted, but `0..5 => a, 7
      // => b` is refused, and so is `0..5 | 7`. An empty range is not recorded below and does not
      // trigger this.
      if (number && !cases.ranges.empty())
        return std::unexpected(
            error_at(ParseErrorKindTag::WrongSwitchIntegerCase, expr_start_position(value)));
      if (const std::optional<RangeValue> r = literal_range(value)) {
        // Keeps only ranges that hold at least one value. 5..5 fails 5 < 5 and is left out, while
        // 5..=5 passes 5 <= 5 and covers just 5.
        if (r->inclusive ? r->start <= r->end : r->start < r->end)
          cases.ranges.push_back(SwitchRange{r->start, r->end, r->inclusive, index});
      }
      // A list, not a single index, because the same value may appear in several arms with
      // different guards. For `3 if a => x, 3 if b => y` both indexes are kept, in source order.
      cases.cases[h.finish()].push_back(index);
    }
    const TokenAt &sep = tokens().peek();
    if (sep.token.is(K::Comma)) {
      tokens().next();
      continue;
    }
    if (sep.token.is(K::RightBrace))
      continue;
    if (sep.token.is(K::LexError))
      return std::unexpected(lex_error_of(sep));
    if (sep.token.is(K::Eof))
      return std::unexpected(missing_token("}", "to end this switch block", sep.pos));
    if (!self_terminated)
      return std::unexpected(
          missing_token(",", "to separate the items in this switch block", sep.pos));
  }
  return Stmt::switch_(std::move(sw), pos);
}

namespace {

// Decides which tokens can fill a $symbol$ step. Keywords such as `if` are not symbols, and a
// reserved token counts only when its text could not be a name.
bool is_custom_symbol(const Token &t) {
  switch (t.kind()) {
  case K::LeftBrace:
  case K::RightBrace:
  case K::LeftParen:
  case K::RightParen:
  case K::LeftBracket:
  case K::RightBracket:
  case K::Plus:
  case K::UnaryPlus:
  case K::Minus:
  case K::UnaryMinus:
  case K::Multiply:
  case K::Divide:
  case K::Modulo:
  case K::PowerOf:
  case K::LeftShift:
  case K::RightShift:
  case K::SemiColon:
  case K::Colon:
  case K::DoubleColon:
  case K::Comma:
  case K::Period:
  case K::Elvis:
  case K::DoubleQuestion:
  case K::QuestionBracket:
  case K::ExclusiveRange:
  case K::InclusiveRange:
  case K::MapStart:
  case K::Equals:
  case K::LessThan:
  case K::GreaterThan:
  case K::LessThanEqualsTo:
  case K::GreaterThanEqualsTo:
  case K::EqualsTo:
  case K::NotEqualsTo:
  case K::Bang:
  case K::Pipe:
  case K::Or:
  case K::XOr:
  case K::Ampersand:
  case K::And:
    return true;
  case K::Reserved:
    return !is_valid_identifier(t.text());
  default:
    // Relies on the compound assignment kinds being declared next to each other in TokenKind, from
    // PlusAssign to PowerOfAssign. A kind inserted between them would be accepted as a symbol as
    // well.
    return t.kind() >= K::PlusAssign && t.kind() <= K::PowerOfAssign;
  }
}

// Reserved tokens carry their own text, while the other symbols are spelled by their kind.
std::string symbol_text(const Token &t) {
  return t.is(K::Reserved) ? t.text() : std::string(token_literal_syntax(t.kind()));
}

} // namespace

// Runs after the keyword has been read, with ctx.pos at the keyword. On each turn the step
// callback gets the segments so far and names what must come next, and one branch below parses it.
// Parsed values go to inputs, the requested pattern goes to tokens, and segments holds what the
// callback sees.
Result<Expr> Parser::parse_custom_syntax(CompileState &st, NestingContext ctx, ImmutableString key,
                                         const CustomSyntaxEntry &syntax) {
  const Position key_pos = ctx.pos;
  // Pushed before any input is parsed, so that the expressions and blocks below are parsed with
  // the entry already in the frame.
  if (syntax.scope_may_be_changed)
    st.frame.push_back(FrameEntry{ImmutableString(kBarrier), true, {}});
  auto custom = std::make_unique<CustomExpr>();
  custom->tokens.push_back(key);
  std::vector<std::string> segments{key.str()};
  // Holds the last piece asked for and starts as the keyword itself, in case no step follows. It
  // decides self_terminated at the end.
  std::string required = key.str();
  TRY(NestingContext inner, enter_nested(ctx));
  for (;;) {
    std::string look_ahead;
    Position step_pos = ctx.pos;
    if (syntax.look_ahead) {
      const TokenAt &next = tokens().peek();
      look_ahead = token_display_text(next.token);
      step_pos = next.pos;
    }
    // Without a callback the syntax is the keyword alone, and the loop ends on its first turn.
    CustomSyntaxStep step = syntax.step ? syntax.step(segments, look_ahead, custom->state)
                                        : CustomSyntaxStep{std::nullopt, true, nullptr};
    if (step.error)
      return std::unexpected(box_parse_error_kind(*step.error, step_pos));
    if (step.done || !step.next)
      break;
    std::string s = std::move(*step.next);
    // A longer string starting with $$ ends the syntax and is stored as a final input, a tag
    // rather than something to parse. It leaves required untouched, so a block just before it
    // still makes the expression self-terminated.
    if (s.size() > 2 && s.starts_with("$$")) {
      custom->inputs.push_back(Expr::string(ImmutableString(s), key_pos));
      break;
    }
    // Look-ahead has already turned the coming characters into a token, so single raw characters
    // can no longer be read and a whole token is taken instead.
    if (syntax.look_ahead && s == "$raw$")
      s = "$token$";
    required = s;
    if (s == "$ident$") {
      TRY(Ident name, parse_variable_name());
      auto ref = std::make_unique<VariableRef>();
      ref->name = name.name;
      custom->inputs.push_back(Expr::variable(std::move(ref), 0, name.pos));
      segments.push_back(name.name.str());
    } else if (s == "$symbol$") {
      TokenAt t = tokens().next();
      if (t.token.is(K::LexError))
        return std::unexpected(lex_error_of(t));
      if (!is_custom_symbol(t.token))
        return std::unexpected(error_at(ParseErrorKindTag::MissingSymbol, t.pos));
      const std::string text = symbol_text(t.token);
      custom->inputs.push_back(Expr::string(ImmutableString(text), t.pos));
      segments.push_back(text);
    } else if (s == "$expr$") {
      TRY(Expr e, parse_expression(st, inner));
      custom->inputs.push_back(std::move(e));
      // The callback sees only the marker, not the source text of the expression. Names, symbols
      // and literal values are passed on as their actual text.
      segments.push_back(s);
    } else if (s == "$block$" || s == "$inner$") {
      NestingContext block_ctx = inner;
      if (s == "$inner$")
        block_ctx.pos = tokens().peek().pos;
      TRY(Stmt block, parse_block(st, block_ctx, s == "$inner$"));
      custom->inputs.push_back(
          Expr::stmt_block(std::make_unique<StmtBlock>(std::move(block.block()))));
      segments.push_back(s);
    } else if (s == "$func$") {
      const TokenAt &t = tokens().peek();
      // `||` arrives as one Or token and starts a closure without parameters. With a brace there
      // is no parameter list, which the last argument tells parse_closure.
      if (t.token.is(K::Pipe) || t.token.is(K::Or) || t.token.is(K::LeftBrace)) {
        NestingContext fn_ctx = inner;
        fn_ctx.pos = t.pos;
        TRY(Expr fn, parse_closure(st, fn_ctx, t.token.is(K::LeftBrace)));
        custom->inputs.push_back(std::move(fn));
      } else {
        return std::unexpected(
            error_at(ParseErrorKindTag::MissingSymbol, t.pos, "Expecting '{' or '|'"));
      }
      segments.push_back(s);
    } else if (s == "$bool$" || s == "$int$" || s == "$float$" || s == "$string$") {
      TokenAt t = tokens().next();
      if (s == "$bool$" && (t.token.is(K::True) || t.token.is(K::False))) {
        custom->inputs.push_back(Expr::boolean(t.token.is(K::True), t.pos));
        segments.push_back(t.token.is(K::True) ? "true" : "false");
      } else if (s == "$int$" && t.token.is(K::IntegerConstant)) {
        custom->inputs.push_back(Expr::integer(t.token.int_value(), t.pos));
        segments.push_back(std::to_string(t.token.int_value()));
      } else if (s == "$float$" && t.token.is(K::FloatConstant)) {
        custom->inputs.push_back(Expr::floating(t.token.float_value(), t.pos));
        segments.push_back(t.token.text());
      } else if (s == "$string$" && t.token.is(K::StringConstant)) {
        custom->inputs.push_back(Expr::string(intern(t.token.text()), t.pos));
        segments.push_back(t.token.text());
      } else {
        const char *message = s == "$bool$"    ? "Expecting 'true' or 'false'"
                              : s == "$int$"   ? "Expecting an integer number"
                              : s == "$float$" ? "Expecting a floating-point number"
                                               : "Expecting a string";
        return std::unexpected(error_at(ParseErrorKindTag::MissingSymbol, t.pos, message));
      }
    } else if (s == "$token$") {
      TokenAt t = tokens().next();
      if (t.token.is(K::LexError))
        return std::unexpected(lex_error_of(t));
      const std::string text = token_display_text(t.token);
      custom->inputs.push_back(Expr::string(ImmutableString(text), t.pos));
      segments.push_back(text);
    } else if (s == "$raw$") {
      // Must be set before the read, and it yields one character per step. The end of input
      // finishes the syntax without an error.
      tokens().control().raw_char_requested = true;
      TokenAt t = tokens().next();
      if (t.token.is(K::Eof))
        break;
      if (!t.token.is(K::UnprocessedRawChar))
        // A token already read ahead cannot be split back into characters.
        return std::unexpected(bad_input(
            LexError::of(LexErrorKind::UnexpectedInput, token_display_text(t.token)), t.pos));
      segments.push_back(token_display_text(t.token));
      // Consecutive raw characters are recorded as one pattern entry: reading abc adds three
      // segments but a single $raw$. The continue below skips the general push, and the characters
      // are not added to inputs.
      if (custom->tokens.back() != "$raw$") {
        custom->tokens.push_back(ImmutableString("$raw$"));
      }
      continue;
    } else {
      TokenAt t = tokens().next();
      if (t.token.is(K::LexError))
        return std::unexpected(lex_error_of(t));
      // Any other step is literal text that must match the next token exactly, either as the fixed
      // spelling of its kind or as the text of a word. It adds a segment but no input, as it
      // carries no value.
      const bool fixed =
          token_has_fixed_text(t.token.kind()) && token_literal_syntax(t.token.kind()) == s;
      const bool word =
          (t.token.is(K::Identifier) || t.token.is(K::Reserved) || t.token.is(K::Custom)) &&
          t.token.text() == s;
      if (!fixed && !word)
        return std::unexpected(missing_token(s, "for '" + key.str() + "' expression", t.pos));
      segments.push_back(s);
    }
    custom->tokens.push_back(ImmutableString(s));
  }
  custom->scope_may_be_changed = syntax.scope_may_be_changed;
  // These endings close the construct by themselves. A pattern that ends in $expr$ or $inner$ is
  // not self-terminated.
  custom->self_terminated =
      required == ";" || required == "}" || required == "$block$" || required == "$func$";
  return Expr::custom(std::move(custom), key_pos);
}

} // namespace scrivel::parser
