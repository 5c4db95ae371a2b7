#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/tokenizer/lex_error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scrivel {

class KeyedHasher;

// Kind numbers are fixed: tables elsewhere are keyed by them. 6 to 84 have a fixed text.
enum class TokenKind : std::uint8_t {
  IntegerConstant,
  FloatConstant,
  Identifier,
  CharConstant,
  StringConstant,
  InterpolatedString,
  LeftBrace,
  RightBrace,
  LeftParen,
  RightParen,
  LeftBracket,
  RightBracket,
  Unit,
  Plus,
  UnaryPlus,
  Minus,
  UnaryMinus,
  Multiply,
  Divide,
  Modulo,
  PowerOf,
  LeftShift,
  RightShift,
  SemiColon,
  Colon,
  DoubleColon,
  DoubleArrow,
  Underscore,
  Comma,
  Period,
  Elvis,
  DoubleQuestion,
  QuestionBracket,
  ExclusiveRange,
  InclusiveRange,
  MapStart,
  Equals,
  True,
  False,
  Let,
  Const,
  If,
  Else,
  Switch,
  Do,
  While,
  Until,
  Loop,
  For,
  In,
  NotIn,
  LessThan,
  GreaterThan,
  LessThanEqualsTo,
  GreaterThanEqualsTo,
  EqualsTo,
  NotEqualsTo,
  Bang,
  Pipe,
  Or,
  XOr,
  Ampersand,
  And,
  Fn,
  Continue,
  Break,
  Return,
  Throw,
  Try,
  Catch,
  PlusAssign,
  MinusAssign,
  MultiplyAssign,
  DivideAssign,
  LeftShiftAssign,
  RightShiftAssign,
  AndAssign,
  OrAssign,
  XOrAssign,
  ModuloAssign,
  PowerOfAssign,
  Private,
  Import,
  Export,
  As,
  LexError,
  Comment,
  Reserved,
  Custom,
  UnprocessedRawChar,
  Eof,
  // Not kinds of real tokens: no token at all, and the stream's empty look-ahead slot.
  NoToken,
  EmptySlot,
};

constexpr bool token_has_fixed_text(TokenKind kind) {
  return kind >= TokenKind::LeftBrace && kind <= TokenKind::As;
}

// One token. Numbers and characters live inline; texts use std::string, whose short-string
// buffer keeps the common identifier or symbol free of any allocation.
class Token {
public:
  Token() noexcept = default;
  explicit Token(TokenKind kind) noexcept : kind_(kind) {}

  static Token integer(std::int64_t value);
  static Token floating(double value, std::string source_text);
  static Token character(char32_t value, TokenKind kind = TokenKind::CharConstant);
  static Token text(TokenKind kind, std::string text);
  static Token lex_error(LexError error);

  Token(const Token &other);
  Token &operator=(const Token &other);
  Token(Token &&) noexcept = default;
  Token &operator=(Token &&) noexcept = default;
  ~Token() = default;

  TokenKind kind() const noexcept { return kind_; }
  bool is(TokenKind kind) const noexcept { return kind_ == kind; }
  std::int64_t int_value() const noexcept { return int_; }
  double float_value() const noexcept { return float_; }
  char32_t char_value() const noexcept { return char_; }
  // Identifier, strings, Reserved, Custom, Comment; a float constant's source text.
  const std::string &text() const noexcept { return text_; }
  std::string &text() noexcept { return text_; }
  // Only for kind LexError.
  const LexError &error() const noexcept { return *error_; }

private:
  TokenKind kind_ = TokenKind::NoToken;
  union {
    std::int64_t int_ = 0;
    double float_;
    char32_t char_;
  };
  std::string text_;
  std::unique_ptr<LexError> error_;
};

struct TokenAt {
  Token token;
  Position pos;
};

// The fixed source text of kinds 6 to 84; any other kind is an internal error.
std::string_view token_literal_syntax(TokenKind kind);
// The symbol or keyword whose fixed text this is, or NoToken. Never UnaryPlus/UnaryMinus.
TokenKind token_from_syntax(std::string_view text);
// Name of the kind as in debug texts ("LeftBrace", "EOF").
std::string_view token_kind_name(TokenKind kind);

bool token_eq(const Token &a, const Token &b);
bool token_is_not_pipe(const Token &token);
void hash_token(const Token &token, KeyedHasher &hasher);
std::string fmt_debug_token(const Token &token);
std::string fmt_debug_token_and_position(const Token &token, Position pos);
// The token's text in messages.
std::string token_display_text(const Token &token);

// ASCII letters, digits and underscores, at least one letter, no digit before the first letter.
bool is_valid_identifier(std::string_view text);

// The display text of a float value: "0.0", "100.0", "0.5", "1e13", "NaN", "inf".
std::string fmt_float(double value);
std::string fmt_float32(float value);
// The debug text of a float: at least one digit after the point, exponent form at or above 1e16
// and below 1e-4 ("1.0", "-0.0", "1e16", "1.5e20", "1e-5").
std::string fmt_float_debug(double value);

} // namespace scrivel
