/*
 * Checks the tokenizer's vocabulary without running a tokenizer: the mapping between token kinds
 * and their fixed texts in both directions, token equality, the identifier rule, and the texts
 * written for tokens and floats. Display and debug forms are tested apart because they differ in
 * quoting and in where floats switch to exponents.
 */
#include "scrivel/tokenizer/token.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scrivel {
namespace {

TEST(Token, EveryFixedTextMapsBackToItsKind) {
  // Relies on the kinds from LeftBrace to As being contiguous and having a fixed text. A kind such
  // as Identifier placed among them would stop the program in token_literal_syntax.
  for (int k = static_cast<int>(TokenKind::LeftBrace); k <= static_cast<int>(TokenKind::As); ++k) {
    const auto kind = static_cast<TokenKind>(k);
    // "+" and "-" map back to Plus and Minus, so the unary kinds cannot be recovered from their
    // text.
    if (kind == TokenKind::UnaryPlus || kind == TokenKind::UnaryMinus)
      continue;
    EXPECT_EQ(token_from_syntax(token_literal_syntax(kind)), kind) << token_kind_name(kind);
  }
}

TEST(Token, FromSyntaxRefusesWhatIsNoSymbol) {
  struct Case {
    const char *text;
    TokenKind kind;
  };
  // "continues", "===" and "iff" begin with a real symbol, so the lookup must compare the whole
  // text. The byte 0xff is negative where char is signed, which matters to a lookup that computes
  // with characters.
  const Case cases[] = {
      {"+", TokenKind::Plus},
      {"-", TokenKind::Minus},
      {"==", TokenKind::EqualsTo},
      {"#{", TokenKind::MapStart},
      {"continue", TokenKind::Continue},
      {"", TokenKind::NoToken},
      {"continues", TokenKind::NoToken},
      {"===", TokenKind::NoToken},
      {"x", TokenKind::NoToken},
      {"iff", TokenKind::NoToken},
      {"\xff", TokenKind::NoToken},
  };
  for (const Case &c : cases)
    EXPECT_EQ(token_from_syntax(c.text), c.kind) << c.text;
}

TEST(Token, Equality) {
  // Float tokens compare their source text too, so 1.0 and 1.00 differ though the values are
  // equal.
  EXPECT_FALSE(token_eq(Token::floating(1.0, "1.0"), Token::floating(1.0, "1.00")));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal to itself, and the same source text does not change that.
  EXPECT_FALSE(token_eq(Token::floating(nan, "x"), Token::floating(nan, "x")));
  EXPECT_TRUE(
      token_eq(Token::text(TokenKind::Reserved, "var"), Token::text(TokenKind::Reserved, "var")));
  EXPECT_FALSE(
      token_eq(Token::text(TokenKind::Reserved, "var"), Token::text(TokenKind::Custom, "var")));
  EXPECT_TRUE(token_eq(Token(TokenKind::Eof), Token(TokenKind::Eof)));
  EXPECT_TRUE(token_eq(Token::integer(7), Token::integer(7)));
  EXPECT_FALSE(token_eq(Token::integer(7), Token::integer(8)));
}

TEST(Token, ValidIdentifiers) {
  for (const char *ok : {"x_1", "_a1", "abc", "A"})
    EXPECT_TRUE(is_valid_identifier(ok)) << ok;
  // Underscores may lead, but the first character after them must be a letter: "_a1" passes and
  // "_1" does not. The last entry is "é" in UTF-8, refused because letters here are ASCII.
  for (const char *bad : {"1x", "_1", "_", "__", "", "a-b", "\xc3\xa9"})
    EXPECT_FALSE(is_valid_identifier(bad)) << bad;
}

TEST(Token, FloatTexts) {
  struct Case {
    double value;
    const char *text;
  };
  // Whole numbers keep ".0" to read as floats, and negative zero loses its sign.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {1e13, "1e13"},
      {100.0, "100.0"},
      {0.5, "0.5"},
      {1e20, "1e20"},
      {1.5e-14, "1.5e-14"},
      {-2.5e13, "-2.5e13"},
      {-3.25, "-3.25"},
      {123456.0, "123456.0"},
      {0.001, "0.001"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fmt_float(c.value), c.text);
}

// The debug form switches to exponents at other bounds and keeps the sign of zero.
TEST(Token, DebugFloatTexts) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {-0.0, "-0.0"},     {1e16, "1e16"},    {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"}, {0.00001, "1e-5"}, {-2.5e-7, "-2.5e-7"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fmt_float_debug(c.value), c.text) << c.text;
}

TEST(Token, DisplayAndDebugTexts) {
  EXPECT_EQ(token_display_text(Token(TokenKind::Eof)), "{EOF}");
  EXPECT_EQ(token_display_text(Token(TokenKind::NotIn)), "!in");
  EXPECT_EQ(token_display_text(Token::text(TokenKind::StringConstant, "a\"b")), "\"a\\\"b\"");
  EXPECT_EQ(token_display_text(Token::text(TokenKind::InterpolatedString, "x")), "string");
  EXPECT_EQ(fmt_debug_token(Token(TokenKind::LeftBrace)), "LeftBrace");
  EXPECT_EQ(fmt_debug_token(Token::integer(42)), "IntegerConstant(42)");
  EXPECT_EQ(fmt_debug_token(Token::text(TokenKind::Identifier, "x")), "Identifier(\"x\")");
  EXPECT_EQ(fmt_debug_token_and_position(Token(TokenKind::Comma), {3, 4}), "(Comma, 3:4)");
}

TEST(TokenDeathTest, LiteralSyntaxOfATextKindStops) {
  // EXPECT_DEATH runs the call in a child process and looks for the message in its error output,
  // so the other tests go on.
  EXPECT_DEATH(token_literal_syntax(TokenKind::Identifier), "token is not a literal symbol");
}

} // namespace
} // namespace scrivel
