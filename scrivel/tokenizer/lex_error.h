#pragma once

#include <cstdint>
#include <string>

namespace scrivel {

enum class LexErrorKind : std::uint8_t {
  UnexpectedInput,
  UnterminatedString,
  StringTooLong,
  MalformedEscapeSequence,
  MalformedNumber,
  MalformedChar,
  MalformedIdentifier,
  ImproperSymbol,
  Runtime,
};

// What the lexer failed to read. `text` is the payload of the text kinds (the symbol of
// ImproperSymbol), `description` the hint of ImproperSymbol, `limit` the maximum of
// StringTooLong.
struct LexError {
  LexErrorKind kind = LexErrorKind::UnexpectedInput;
  std::string text;
  std::string description;
  std::uint64_t limit = 0;

  static LexError of(LexErrorKind kind, std::string text = {}, std::string description = {}) {
    LexError e;
    e.kind = kind;
    e.text = std::move(text);
    e.description = std::move(description);
    return e;
  }

  friend bool operator==(const LexError &, const LexError &) = default;
};

std::string fmt_lex_error(const LexError &error);
std::string fmt_debug_lex_error(const LexError &error);

} // namespace scrivel
