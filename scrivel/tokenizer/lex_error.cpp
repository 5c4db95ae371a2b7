/*
 * Turns a LexError into text in two forms: a message sentence, and a debug form that shows the
 * kind's name with its payload. Both switch on the kind, which decides whether text, description
 * or limit is read.
 */
#include "scrivel/tokenizer/lex_error.h"

#include "scrivel/types/display.h"

#include <fmt/format.h>

namespace scrivel {
namespace {

std::string quoted(std::string_view text) {
  std::string out;
  fmt_debug_text(out, text);
  return out;
}

} // namespace

std::string fmt_lex_error(const LexError &e) {
  switch (e.kind) {
  case LexErrorKind::UnexpectedInput:
    return fmt::format("Unexpected '{}'", e.text);
  case LexErrorKind::UnterminatedString:
    return "Open string is not terminated";
  case LexErrorKind::StringTooLong:
    return fmt::format("String is too long (max {})", e.limit);
  case LexErrorKind::MalformedEscapeSequence:
    return fmt::format("Invalid escape sequence: '{}'", e.text);
  case LexErrorKind::MalformedNumber:
    return fmt::format("Invalid number: '{}'", e.text);
  case LexErrorKind::MalformedChar:
    return fmt::format("Invalid character: '{}'", e.text);
  case LexErrorKind::MalformedIdentifier:
    return fmt::format("Variable name is not proper: '{}'", e.text);
  case LexErrorKind::ImproperSymbol:
    // The hint, when there is one, replaces the whole message, and the symbol is then not shown.
    if (!e.description.empty())
      return e.description;
    return fmt::format("Invalid symbol encountered: '{}'", e.text);
  case LexErrorKind::Runtime:
    return e.text;
  }
  // Reached only by a kind value outside the enumerators.
  return {};
}

std::string fmt_debug_lex_error(const LexError &e) {
  // Indexed by the numeric value of the kind, so the order must match LexErrorKind entry for
  // entry; a new kind needs its name at the same place.
  static const char *const names[] = {
      "UnexpectedInput",         "UnterminatedString", "StringTooLong",
      "MalformedEscapeSequence", "MalformedNumber",    "MalformedChar",
      "MalformedIdentifier",     "ImproperSymbol",     "Runtime"};
  const char *name = names[static_cast<int>(e.kind)];
  switch (e.kind) {
  case LexErrorKind::UnterminatedString:
    return name;
  case LexErrorKind::StringTooLong:
    return fmt::format("{}({})", name, e.limit);
  case LexErrorKind::ImproperSymbol:
    return fmt::format("{}({}, {})", name, quoted(e.text), quoted(e.description));
  default:
    return fmt::format("{}({})", name, quoted(e.text));
  }
}

} // namespace scrivel
