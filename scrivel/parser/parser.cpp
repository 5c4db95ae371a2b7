/*
 * Builds the token stream, shared data and compile state for one parse, then runs the parser over
 * them. Scripts go through parse_global, while single expressions and JSON both go through
 * parse_whole_expression, which also insists that no input is left over. JSON reuses the
 * expression grammar, with a token mapper and narrower context flags shaping what it accepts. The
 * stream, shared data and state are locals joined by raw pointers, so they must stay alive until
 * parsing ends.
 */
#include "scrivel/parser/parser.h"

#include "scrivel/parser/parser_impl.h"

namespace scrivel {
namespace {

// The settings point into options for the refused symbols and extra keywords, so options must
// outlive the stream.
TokenStreamSettings stream_settings(const ParseOptions &options) {
  TokenStreamSettings s;
  s.max_string_length = options.string_size_limit;
  s.refused_symbols = &options.refused_symbols;
  s.extra_keywords = &options.custom_keywords;
  s.token_mapper = options.token_mapper;
  return s;
}

// Rewrites tokens before the grammar sees them. The switch tests the incoming kind, so a "{"
// turned into MapStart is not caught by the MapStart case, which refuses only "#{" as written in
// the text. Reserved words other than null pass through unchanged.
void json_token_mapper(Token &token) {
  switch (token.kind()) {
  case TokenKind::LeftBrace:
    token = Token(TokenKind::MapStart);
    break;
  case TokenKind::Reserved:
    if (token.text() == "null")
      token = Token(TokenKind::Unit);
    break;
  case TokenKind::InterpolatedString:
    token = Token::lex_error(LexError::of(LexErrorKind::ImproperSymbol, "interpolated string"));
    break;
  case TokenKind::Unit:
  case TokenKind::MapStart:
    token = Token::lex_error(LexError::of(LexErrorKind::ImproperSymbol,
                                          std::string(token_literal_syntax(token.kind()))));
    break;
  default:
    break;
  }
}

std::expected<Expr, ParseError> parse_whole_expression(std::string_view text,
                                                       const ParseOptions &options, bool json) {
  TokenStreamSettings settings = stream_settings(options);
  settings.json_escapes = json;
  TokenStream tokens(text, std::move(settings));
  parser::Shared shared{&tokens, &options, {}, {}, {}};
  parser::Parser p(shared);
  parser::CompileState st;
  st.shared = &shared;
  parser::NestingContext ctx = p.global_context();
  if (json) {
    // No loops or blocks as values; one expression per block; quoted keys only.
    ctx.switches &= 0x3f3;
    // Assigns the flags rather than adding to them, so the context set by global_context is
    // replaced.
    ctx.context = parser::ContextBit::GLOBAL | parser::ContextBit::ONE_EXPRESSION |
                  parser::ContextBit::QUOTED_KEYS;
  }
  auto expr = SELVOR_TRY(p.parse_expression(st, ctx));
  const TokenAt &rest = tokens.peek();
  // An unterminated string or a stray character after the value: the lexer's error names it.
  if (rest.token.is(TokenKind::LexError))
    return std::unexpected(parser::lex_error_of(rest));
  // parse_expression stops where the expression ends. For the text 1 2 it returns 1, and the
  // waiting 2 is reported here as unexpected input.
  if (!rest.token.is(TokenKind::Eof))
    return std::unexpected(parser::bad_input(
        LexError::of(LexErrorKind::UnexpectedInput, token_display_text(rest.token)), rest.pos));
  return expr;
}

} // namespace

std::expected<ParsedScript, ParseError> parse_script(std::string_view text,
                                                     const ParseOptions &options) {
  TokenStream tokens(text, stream_settings(options));
  parser::Shared shared{&tokens, &options, {}, {}, {}};
  parser::Parser p(shared);
  parser::CompileState st;
  st.shared = &shared;
  auto statements = SELVOR_TRY(p.parse_global(st));
  ParsedScript script;
  script.statements = std::move(statements);
  // library_order starts empty and is filled during the parse, so it is read only after
  // parse_global has succeeded.
  script.functions.assign(shared.library_order.begin(), shared.library_order.end());
  return script;
}

std::expected<Expr, ParseError> parse_expression_text(std::string_view text,
                                                      const ParseOptions &options) {
  return parse_whole_expression(text, options, false);
}

std::expected<Expr, ParseError> parse_json_expression(std::string_view text,
                                                      const ParseOptions &options) {
  // A local copy leaves the caller's options untouched and lives through the call below, as the
  // stream's pointers into it require.
  ParseOptions json = options;
  // Replaces any mapper the caller had set.
  json.token_mapper = json_token_mapper;
  json.external_constants.clear();
  return parse_whole_expression(text, json, true);
}

} // namespace scrivel
