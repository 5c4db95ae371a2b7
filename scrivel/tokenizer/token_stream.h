#pragma once

#include "scrivel/tokenizer/lexer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace scrivel {

// The parser's requests to the stream; each holds for exactly one next token.
struct TokenStreamControl {
  // After the closing brace of an interpolation: continue the back-quoted string.
  bool resume_back_quoted = false;
  // A custom syntax wants the next source character as it is.
  bool raw_char_requested = false;
};

struct TokenStreamSettings {
  std::uint64_t max_string_length = 0;
  bool json_escapes = false;
  const std::set<std::string, std::less<>> *refused_symbols = nullptr;
  const std::map<std::string, std::uint8_t, std::less<>> *extra_keywords = nullptr;
  std::function<void(Token &)> token_mapper;
};

// Hands tokens to the parser with one token of look-ahead. Never fails: problems arrive as
// LexError tokens; after the end it keeps giving EOF.
class TokenStream {
public:
  TokenStream(std::string_view text, TokenStreamSettings settings);

  const TokenAt &peek();
  TokenAt next();
  TokenStreamControl &control() { return control_; }
  // The position of the last character taken.
  Position position() const { return position_; }

private:
  TokenAt next_token();
  bool is_extra_keyword(std::string_view text) const;
  bool is_refused(std::string_view text) const;

  LexerState state_;
  LexerInput input_;
  TokenStreamSettings settings_;
  TokenStreamControl control_;
  Position position_ = Position::start();
  TokenAt peeked_{Token(TokenKind::EmptySlot), {}};
};

} // namespace scrivel
