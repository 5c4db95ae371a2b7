/*
 * Parses a custom syntax step by step as its callback directs. On each pass parse_custom_syntax
 * gives the callback the segments read so far and gets back the next one wanted: a marker such as
 * $expr$ or a fixed text. The matching branch reads it from the token stream, and the parsed parts
 * collect in a CustomExpr as inputs for the later evaluation. The loop ends when the callback is
 * done or asks for nothing more, at a $$ segment, or when the text runs out during raw reading.
 */
#include "scrivel/parser/parser_impl.h"

namespace scrivel::parser {
namespace {

using K = TokenKind;

// Tells whether a token may stand for $symbol$: brackets, operators and punctuation do, words and
// literals do not.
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
  // Reserved tokens can be words or symbols; those that could be an identifier are words and do
  // not count.
  case K::Reserved:
    return !is_valid_identifier(t.text());
  default:
    // Relies on the assignment operators standing together in TokenKind, from PlusAssign to
    // PowerOfAssign; a kind added between them becomes a symbol as well.
    return t.kind() >= K::PlusAssign && t.kind() <= K::PowerOfAssign;
  }
}

// The Reserved kind covers many spellings, so the text comes from the token itself; the other
// symbols have one spelling for each kind.
std::string symbol_text(const Token &t) {
  return t.is(K::Reserved) ? t.text() : std::string(token_literal_syntax(t.kind()));
}

} // namespace

Result<Expr> Parser::parse_custom_syntax(CompileState &st, NestingContext ctx,
                                         const ImmutableString &key,
                                         const CustomSyntaxEntry &syntax) {
  const Position key_pos = ctx.pos;
  // Pushed before any segment is read, so the expressions and blocks of the syntax are parsed with
  // the barrier already in the frame.
  if (syntax.scope_may_be_changed)
    st.frame.push_back(FrameEntry{intern(barrier_name), true, {}});
  auto custom = std::make_unique<CustomExpr>();
  custom->tokens.push_back(key);
  // The keyword counts as the first segment, so the callback never gets an empty list.
  std::vector<std::string> segments{key.str()};
  std::string required = key.str();
  // Nesting is entered once for the whole syntax; its expressions, blocks and closures all start
  // from this one context.
  NestingContext inner = SELVOR_TRY(enter_nested(ctx));
  for (;;) {
    std::string look_ahead;
    Position step_pos = ctx.pos;
    if (syntax.look_ahead) {
      // Only peeked at, so the token is still there for the branch that reads it. An error from
      // the callback is then reported at this token and not at the position of the syntax.
      const TokenAt &next = tokens().peek();
      look_ahead = token_display_text(next.token);
      step_pos = next.pos;
    }
    // A syntax without a step callback is complete after its keyword.
    CustomSyntaxStep step = syntax.step ? syntax.step(segments, look_ahead, custom->state)
                                        : CustomSyntaxStep{std::nullopt, true, nullptr};
    if (step.error)
      return std::unexpected(box_parse_error_kind(*step.error, step_pos));
    if (step.done || !step.next)
      break;
    std::string s = std::move(*step.next);
    // A longer segment that begins with $$ reads no token. It becomes a last string input, at the
    // keyword's position, and ends the syntax; required keeps the segment before it, which then
    // decides self_terminated.
    if (s.size() > 2 && s.starts_with("$$")) {
      custom->inputs.push_back(Expr::string(intern(s), key_pos));
      break;
    }
    // The look-ahead has already read the next token as a whole, so it can no longer be had as
    // single characters.
    if (syntax.look_ahead && s == "$raw$")
      s = "$token$";
    required = s;
    if (s == "$ident$") {
      Ident name = SELVOR_TRY(parse_variable_name());
      auto ref = std::make_unique<VariableRef>();
      ref->name = name.name;
      custom->inputs.push_back(Expr::variable(std::move(ref), 0, name.pos));
      // The callback is given the name itself, while tokens gets the marker $ident$ at the end of
      // the pass.
      segments.push_back(name.name.str());
    } else if (s == "$symbol$") {
      TokenAt t = tokens().next();
      if (t.token.is(K::LexError))
        return std::unexpected(lex_error_of(t));
      if (!is_custom_symbol(t.token))
        return std::unexpected(error_at(ParseErrorKindTag::MissingSymbol, t.pos));
      const std::string text = symbol_text(t.token);
      custom->inputs.push_back(Expr::string(intern(text), t.pos));
      segments.push_back(text);
    } else if (s == "$expr$") {
      Expr e = SELVOR_TRY(parse_expression(st, inner));
      custom->inputs.push_back(std::move(e));
      // An expression has no single text to show the callback, so the marker stands for it; blocks
      // and closures do the same.
      segments.push_back(s);
    } else if (s == "$block$" || s == "$inner$") {
      NestingContext block_ctx = inner;
      // $inner$ takes the position of the next token, while $block$ keeps the one from the
      // context.
      if (s == "$inner$")
        block_ctx.pos = tokens().peek().pos;
      Stmt block = SELVOR_TRY(parse_block(st, block_ctx, s == "$inner$"));
      custom->inputs.push_back(
          Expr::stmt_block(std::make_unique<StmtBlock>(std::move(block.block()))));
      segments.push_back(s);
    } else if (s == "$func$") {
      const TokenAt &t = tokens().peek();
      // "||" arrives as one Or token and opens a closure without parameters, so it has to be
      // accepted beside "|".
      if (t.token.is(K::Pipe) || t.token.is(K::Or) || t.token.is(K::LeftBrace)) {
        NestingContext fn_ctx = inner;
        fn_ctx.pos = t.pos;
        Expr fn = SELVOR_TRY(parse_closure(st, fn_ctx, t.token.is(K::LeftBrace)));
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
        // The text as the script wrote it, not a number formatted again, whereas $int$ passes the
        // value in decimal form.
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
      custom->inputs.push_back(Expr::string(intern(text), t.pos));
      segments.push_back(text);
    } else if (s == "$raw$") {
      // Has to be set before next, which reads the token, and again on each pass that asks for a
      // raw character.
      tokens().control().raw_char_requested = true;
      TokenAt t = tokens().next();
      // The end of the text completes a raw syntax and is no error.
      if (t.token.is(K::Eof))
        break;
      if (!t.token.is(K::UnprocessedRawChar))
        // A token already read ahead cannot be split back into characters.
        return std::unexpected(bad_input(
            LexError::of(LexErrorKind::UnexpectedInput, token_display_text(t.token)), t.pos));
      segments.push_back(token_display_text(t.token));
      // The callback sees each character as a segment of its own, but a run of them leaves a
      // single $raw$ in tokens. No input is added, so evaluation gets these characters only if the
      // callback keeps them in its state.
      if (custom->tokens.back() != "$raw$") {
        custom->tokens.push_back(intern("$raw$"));
      }
      // Skips the push at the end of the loop, which would add a $raw$ for every character.
      continue;
    } else {
      TokenAt t = tokens().next();
      if (t.token.is(K::LexError))
        return std::unexpected(lex_error_of(t));
      // A token with a fixed spelling is compared by that spelling, and a word by its own text, so
      // a custom syntax can use keywords and operators as well as plain names.
      const bool fixed =
          token_has_fixed_text(t.token.kind()) && token_literal_syntax(t.token.kind()) == s;
      const bool word =
          (t.token.is(K::Identifier) || t.token.is(K::Reserved) || t.token.is(K::Custom)) &&
          t.token.text() == s;
      if (!fixed && !word)
        return std::unexpected(missing_token(s, "for '" + key.str() + "' expression", t.pos));
      segments.push_back(s);
    }
    // Records what was asked for, not what was read: the integer 42 is stored here as $int$ and
    // its value in inputs.
    custom->tokens.push_back(intern(s));
  }
  custom->scope_may_be_changed = syntax.scope_may_be_changed;
  // Only the last segment asked for decides this. One that ends in $inner$ or $expr$ does not
  // count as ending itself.
  custom->self_terminated =
      required == ";" || required == "}" || required == "$block$" || required == "$func$";
  return Expr::custom(std::move(custom), key_pos);
}

} // namespace scrivel::parser
