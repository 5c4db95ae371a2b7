/*
 * Checks the wording of parse errors and how lexer errors turn into them. One test formats error
 * kinds from a table; the other converts lexer errors at a given position and reads the message
 * with and without that position. The texts are compared in full, so a change of wording has to be
 * made here too.
 */
#include "scrivel/parser/parse_error.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

using T = ParseErrorKindTag;

// The limit is set by hand after the error is made; the message shows it in brackets, as (10).
LexError too_long_error() {
  LexError e = LexError::of(LexErrorKind::StringTooLong);
  e.limit = 10;
  return e;
}

TEST(ParseError, DisplayTexts) {
  struct Case {
    ParseErrorKind kind;
    const char *text;
  };
  // The count picks between "no parameters", "1 parameter" and "2 parameters". Reserved says
  // keyword for a word and symbol for anything else, the empty text included. An empty detail
  // selects a general sentence, while a filled one, such as "Own text", may replace it.
  const Case cases[] = {
      {ParseErrorKind::of(T::FnDuplicatedDefinition, "f", "", 0),
       "Function f with no parameters already exists"},
      {ParseErrorKind::of(T::FnDuplicatedDefinition, "f", "", 1),
       "Function f with 1 parameter already exists"},
      {ParseErrorKind::of(T::FnDuplicatedDefinition, "f", "", 2),
       "Function f with 2 parameters already exists"},
      {ParseErrorKind::of(T::Reserved, "var"), "'var' is a reserved keyword"},
      {ParseErrorKind::of(T::Reserved, "#"), "'#' is a reserved symbol"},
      {ParseErrorKind::of(T::Reserved, ""), "'' is a reserved symbol"},
      {ParseErrorKind::of(T::MalformedCallExpr, ""),
       "Invalid expression in function call arguments"},
      {ParseErrorKind::of(T::MalformedCallExpr, "Own text"), "Own text"},
      {ParseErrorKind::of(T::MissingToken, ";", "to terminate this statement"),
       "Expecting ';' to terminate this statement"},
      {ParseErrorKind::of(T::FnDuplicatedParam, "f", "a"), "Duplicated parameter a for function f"},
      {ParseErrorKind::of(T::FnMissingBody, ""),
       "Expecting body statement block for anonymous function"},
      {ParseErrorKind::of(T::AssignmentToConstant, ""), "Cannot assign to a constant value"},
      {ParseErrorKind::of(T::ExprTooDeep), "Expression exceeds maximum complexity"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fmt_parse_error_kind(c.kind), c.text);
}

TEST(ParseError, FromLexError) {
  const ParseError too_long = parse_error_from_lex_error(too_long_error(), {2, 3});
  EXPECT_EQ(too_long.message(), "Length of string exceeds the maximum limit (10)");
  EXPECT_EQ(too_long.message_with_position(),
            "Length of string exceeds the maximum limit (10) (line 2, position 3)");
  const ParseError open =
      parse_error_from_lex_error(LexError::of(LexErrorKind::UnterminatedString), {1, 1});
  // Lexer errors without a parse error kind of their own are carried as BadInput.
  EXPECT_EQ(open.err().tag, T::BadInput);
  EXPECT_EQ(open.message(), "Open string is not terminated");
  // A hint given with the symbol becomes the whole message; without one, as in the next case, the
  // message quotes the symbol.
  const ParseError hint = parse_error_from_lex_error(
      LexError::of(LexErrorKind::ImproperSymbol, "===", "Use '==' instead"), {});
  EXPECT_EQ(hint.message(), "Use '==' instead");
  const ParseError plain =
      parse_error_from_lex_error(LexError::of(LexErrorKind::ImproperSymbol, "==="), {});
  EXPECT_EQ(plain.message(), "Invalid symbol encountered: '==='");
}

} // namespace
} // namespace scrivel
