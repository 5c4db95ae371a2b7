#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/tokenizer/token.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrivel {

// The characters of a script, decoded from UTF-8 as they are taken (an invalid byte reads as
// U+FFFD), with room to give back two characters.
class LexerInput {
public:
  explicit LexerInput(std::string_view text) : text_(text) {}

  std::optional<char32_t> next_char() {
    if (num_pushed_ > 0)
      return pushed_[--num_pushed_];
    if (at_ >= text_.size())
      return std::nullopt;
    const auto b = static_cast<unsigned char>(text_[at_]);
    if (b < 0x80) {
      ++at_;
      return b;
    }
    return decode(at_);
  }
  std::optional<char32_t> peek_char() {
    if (num_pushed_ > 0)
      return pushed_[num_pushed_ - 1];
    if (at_ >= text_.size())
      return std::nullopt;
    const auto b = static_cast<unsigned char>(text_[at_]);
    if (b < 0x80)
      return b;
    std::size_t at = at_;
    return decode(at);
  }
  void unget_char(char32_t c);

private:
  char32_t decode(std::size_t &at) const;

  std::string_view text_;
  std::size_t at_ = 0;
  char32_t pushed_[2] = {};
  int num_pushed_ = 0;
};

struct LexerState {
  // The closing delimiter of a string still open: one character, or a run of "#" for a raw
  // string. Empty when no string is open.
  std::string resume_text;
  bool has_resume = false;
  std::uint32_t comment_level = 0;
  // The previous token ended an operand: "+" and "-" are binary.
  bool non_unary = false;
  // 0 = no limit on the byte length of a string literal.
  std::uint64_t max_string_length = 0;
  // JSON text: "\/", "\b", "\f" and surrogate pairs written as two "\u" escapes are read too.
  bool json_escapes = false;
};

// Reads one token; pos is the position of the last character taken and moves on.
TokenAt lex_token(LexerState &state, LexerInput &input, Position &pos);

} // namespace scrivel
