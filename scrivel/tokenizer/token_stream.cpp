#include "scrivel/tokenizer/token_stream.h"

#include <fmt/format.h>

namespace scrivel {
namespace {

// Whether an operand may not follow directly, i.e. "+" and "-" after it are binary.
bool ends_operand(TokenKind kind) {
  using K = TokenKind;
  switch (kind) {
  case K::LeftBrace:
  case K::LeftParen:
  case K::LeftBracket:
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
  case K::Comma:
  case K::DoubleQuestion:
  case K::QuestionBracket:
  case K::ExclusiveRange:
  case K::InclusiveRange:
  case K::Equals:
  case K::If:
  case K::While:
  case K::Until:
  case K::In:
  case K::NotIn:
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
  case K::Return:
  case K::Throw:
  case K::LexError:
    return false;
  default:
    return !(kind >= K::PlusAssign && kind <= K::PowerOfAssign);
  }
}

const char *hint_for(std::string_view text) {
  struct Hint {
    std::string_view text;
    const char *hint;
  };
  static const Hint hints[] = {
      {"===", "'===' is not a valid operator. This is not JavaScript! Should it be '=='?"},
      {"!==", "'!==' is not a valid operator. This is not JavaScript! Should it be '!='?"},
      {"->", "'->' is not a valid symbol. This is not C or C++!"},
      {"<-", "'<-' is not a valid symbol. This is not Go! Should it be '<='?"},
      {":=", "':=' is not a valid assignment operator. This is not Go or Pascal! Should it be "
             "simply '='?"},
      {":;", "':;' is not a valid symbol. Should it be '::'?"},
      {"::<", "'::<>' is not a valid symbol. Should it be '::'?"},
      {"(*", "'(* .. *)' is not a valid comment format. This is not Pascal! Should it be "
             "'/* .. */'?"},
      {"*)", "'(* .. *)' is not a valid comment format. This is not Pascal! Should it be "
             "'/* .. */'?"},
      {"# {", "'#' is not a valid symbol. Should it be '#{'?"},
  };
  for (const Hint &h : hints)
    if (h.text == text)
      return h.hint;
  return nullptr;
}

} // namespace

TokenStream::TokenStream(std::string_view text, TokenStreamSettings settings)
    : input_(text), settings_(std::move(settings)) {
  state_.max_string_length = settings_.max_string_length;
  state_.json_escapes = settings_.json_escapes;
}

bool TokenStream::is_extra_keyword(std::string_view text) const {
  return settings_.extra_keywords &&
         settings_.extra_keywords->find(text) != settings_.extra_keywords->end();
}

bool TokenStream::is_refused(std::string_view text) const {
  return settings_.refused_symbols &&
         settings_.refused_symbols->find(text) != settings_.refused_symbols->end();
}

const TokenAt &TokenStream::peek() {
  if (peeked_.token.is(TokenKind::EmptySlot))
    peeked_ = next_token();
  return peeked_;
}

TokenAt TokenStream::next() {
  if (!peeked_.token.is(TokenKind::EmptySlot)) {
    TokenAt t = std::move(peeked_);
    peeked_ = TokenAt{Token(TokenKind::EmptySlot), {}};
    return t;
  }
  return next_token();
}

TokenAt TokenStream::next_token() {
  if (control_.resume_back_quoted) {
    state_.resume_text = "`";
    state_.has_resume = true;
  }
  const bool raw = control_.raw_char_requested;
  control_ = {};

  if (raw) {
    const Position before = position_;
    if (std::optional<char32_t> c = input_.next_char()) {
      position_advance(position_);
      if (*c == '\n')
        position_new_line(position_);
      return TokenAt{Token::character(*c, TokenKind::UnprocessedRawChar), before};
    }
  }

  TokenAt t = lex_token(state_, input_, position_);
  state_.non_unary = ends_operand(t.token.kind());

  const TokenKind kind = t.token.kind();
  if (kind == TokenKind::Eof)
    return t;
  if (kind == TokenKind::Identifier) {
    if (is_extra_keyword(t.token.text()))
      t.token = Token::text(TokenKind::Custom, t.token.text());
  } else if (kind == TokenKind::StringConstant && state_.has_resume) {
    state_.has_resume = false;
    state_.resume_text.clear();
    t.token = Token::lex_error(LexError::of(LexErrorKind::UnterminatedString));
    return t;
  } else if (token_has_fixed_text(kind)) {
    const std::string_view text = token_literal_syntax(kind);
    if (is_extra_keyword(text))
      t.token = Token::text(TokenKind::Custom, std::string(text));
    else if (is_refused(text))
      t.token = Token::text(TokenKind::Reserved, std::string(text));
  } else if (kind == TokenKind::Reserved) {
    const std::string text = t.token.text();
    if (is_extra_keyword(text)) {
      t.token = Token::text(TokenKind::Custom, text);
    } else if (const char *hint = hint_for(text)) {
      t.token = Token::lex_error(LexError::of(LexErrorKind::ImproperSymbol, text, hint));
    } else if (is_refused(text)) {
      t.token = Token::lex_error(
          LexError::of(LexErrorKind::ImproperSymbol, text,
                       fmt::format("reserved {} '{}' is disabled",
                                   is_valid_identifier(text) ? "keyword" : "symbol", text)));
    }
  }
  if (settings_.token_mapper)
    settings_.token_mapper(t.token);
  return t;
}

} // namespace scrivel
