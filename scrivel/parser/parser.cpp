#include "scrivel/parser/parser.h"

#include "scrivel/parser/parser_impl.h"

namespace scrivel {
namespace {

TokenStreamSettings stream_settings(const ParseOptions &options) {
  TokenStreamSettings s;
  s.max_string_length = options.string_size_limit;
  s.refused_symbols = &options.refused_symbols;
  s.extra_keywords = &options.custom_keywords;
  s.token_mapper = options.token_mapper;
  return s;
}

} // namespace

std::expected<ParsedScript, ParseError> parse_script(std::string_view text,
                                                     const ParseOptions &options) {
  TokenStream tokens(text, stream_settings(options));
  parser::Shared shared{&tokens, &options, {}, {}};
  parser::Parser p(shared);
  parser::CompileState st;
  st.shared = &shared;
  auto statements = p.parse_global(st);
  if (!statements)
    return std::unexpected(std::move(statements.error()));
  ParsedScript script;
  script.statements = std::move(*statements);
  script.functions.assign(shared.library_order.begin(), shared.library_order.end());
  return script;
}

std::expected<Expr, ParseError> parse_expression_text(std::string_view text,
                                                      const ParseOptions &options) {
  TokenStream tokens(text, stream_settings(options));
  parser::Shared shared{&tokens, &options, {}, {}};
  parser::Parser p(shared);
  parser::CompileState st;
  st.shared = &shared;
  auto expr = p.parse_expression(st, p.global_context());
  if (!expr)
    return std::unexpected(std::move(expr.error()));
  const TokenAt &rest = tokens.peek();
  if (rest.token.is(TokenKind::LexError))
    return std::unexpected(parser::lex_error_of(rest));
  if (!rest.token.is(TokenKind::Eof))
    return std::unexpected(parser::bad_input(
        LexError::of(LexErrorKind::UnexpectedInput, token_display_text(rest.token)), rest.pos));
  return expr;
}

} // namespace scrivel
