/*
 * Checks how TokenStream cuts script text into tokens, and how lookup_reserved_word classifies
 * words. Most tests go through the lex helper, which drains a stream and joins the debug texts of
 * its tokens, so a whole token sequence is compared as one string. Errors arrive as tokens in that
 * sequence, which lets a case show how reading goes on after a fault. One test drives the stream
 * token by token instead, because it has to set control flags between calls, as a caller does
 * around interpolated text.
 */
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/tokenizer/token_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrivel {
namespace {

// The debug texts of the tokens up to the end, each followed by its position when asked.
std::string lex(std::string_view text, bool with_pos = false, TokenStreamSettings settings = {}) {
  TokenStream stream(text, std::move(settings));
  std::string out;
  // The bound keeps a stream that never reports its end from hanging the test.
  for (int i = 0; i < 1000; ++i) {
    TokenAt t = stream.next();
    // The end token is not added to the text, so input without tokens gives an empty string.
    if (t.token.is(TokenKind::Eof))
      break;
    if (!out.empty())
      out += ' ';
    out += fmt_debug_token(t.token);
    if (with_pos)
      out += "@" + fmt_debug_position(t.pos);
  }
  return out;
}

// A source text and the debug texts expected from it, joined by single spaces.
struct LexCase {
  const char *text;
  const char *tokens;
};

TEST(Lexer, Numbers) {
  // A minus joins the number where an operand is expected, as at the start, after "=" or after
  // "(", but is an operator after a name or a number. The most negative integer needs this:
  // 9223372036854775808 alone does not fit and turns into a float, yet with its minus it is an
  // integer. Hex digits fill the 64-bit pattern, so sixteen F give -1 and a seventeenth digit is
  // an error. A dot before a letter is left for a method call, and an "e" without digits or a sign
  // becomes a name.
  const LexCase cases[] = {
      {"1..2", "IntegerConstant(1) ExclusiveRange IntegerConstant(2)"},
      {"1.5", "FloatConstant((1.5, \"1.5\"))"},
      {"1.)", "FloatConstant((1.0, \"1.0\")) RightParen"},
      {"1.abs", "IntegerConstant(1) Period Identifier(\"abs\")"},
      {"1_000", "IntegerConstant(1000)"},
      {"0x_ff", "IntegerConstant(255)"},
      {"0b101", "IntegerConstant(5)"},
      {"0o17", "IntegerConstant(15)"},
      {"0x", "LexError(MalformedNumber(\"\"))"},
      {"08", "IntegerConstant(8)"},
      {"0xFFFFFFFFFFFFFFFF", "IntegerConstant(-1)"},
      {"0x1FFFFFFFFFFFFFFFF", "LexError(MalformedNumber(\"1FFFFFFFFFFFFFFFF\"))"},
      {"9223372036854775808", "FloatConstant((9.223372036854776e18, \"9223372036854775808\"))"},
      {"-9223372036854775808", "IntegerConstant(-9223372036854775808)"},
      {"1e5", "FloatConstant((100000.0, \"1e5\"))"},
      {"1E5", "FloatConstant((100000.0, \"1e5\"))"},
      {"1e ", "IntegerConstant(1) Identifier(\"e\")"},
      {"1e+", "LexError(MalformedNumber(\"1e+\"))"},
      {"2.5e-3", "FloatConstant((0.0025, \"2.5e-3\"))"},
      {"x = -1", "Identifier(\"x\") Equals IntegerConstant(-1)"},
      {"x-1", "Identifier(\"x\") Minus IntegerConstant(1)"},
      {"1 -1", "IntegerConstant(1) Minus IntegerConstant(1)"},
      {"(-1", "LeftParen IntegerConstant(-1)"},
      {"#{-1", "MapStart Minus IntegerConstant(1)"},
      {"-x", "UnaryMinus Identifier(\"x\")"},
      {"(-0x10", "LeftParen IntegerConstant(-16)"},
  };
  for (const LexCase &c : cases)
    EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(Lexer, SymbolsWordsAndComments) {
  // "!in" counts as one token just when the word ends there, so "!inx" splits into a bang and a
  // name. Block comments nest, and an unclosed one swallows the rest without an error token. A
  // lone underscore is valid, while more underscores alone, or a digit right after one, are
  // malformed. After "===" the stream reports the error and still reads b.
  const LexCase cases[] = {
      {"!in ", "NotIn"},
      {"!inx", "Bang Identifier(\"inx\")"},
      {"# {", "LexError(ImproperSymbol(\"# {\", \"'#' is not a valid symbol. Should it be "
              "'#{'?\"))"},
      {"#!", "Reserved(\"#!\")"},
      {"/* a /* b */ c */ d", "Identifier(\"d\")"},
      {"/* open", ""},
      {"a // rest\nb", "Identifier(\"a\") Identifier(\"b\")"},
      {"\v", "LexError(UnexpectedInput(\"\\u{b}\"))"},
      {"\xc3\xa9", "LexError(UnexpectedInput(\"\xc3\xa9\"))"},
      {"_1", "LexError(MalformedIdentifier(\"_1\"))"},
      {"__", "LexError(MalformedIdentifier(\"__\"))"},
      {"_", "Underscore"},
      {"var", "Reserved(\"var\")"},
      {"fn x", "Fn Identifier(\"x\")"},
      {"a ?. b ?? c ?[", "Identifier(\"a\") Elvis Identifier(\"b\") DoubleQuestion "
                         "Identifier(\"c\") QuestionBracket"},
      {"**= <<= >>= ..= ::", "PowerOfAssign LeftShiftAssign RightShiftAssign InclusiveRange "
                             "DoubleColon"},
      {"|| |= |", "Or OrAssign Pipe"},
      {"() =>", "Unit DoubleArrow"},
      {"a === b", "Identifier(\"a\") LexError(ImproperSymbol(\"===\", \"'===' is not a valid "
                  "operator. This is not JavaScript! Should it be '=='?\")) Identifier(\"b\")"},
  };
  for (const LexCase &c : cases)
    EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(Lexer, StringsAndCharacters) {
  // The debug text escapes its contents, so a doubled backslash in it is one real backslash. A
  // doubled quote stands for one quote; back-quoted text leaves \n as two characters but turns \${
  // into a plain ${. A raw string closes just at a quote followed by as many "#" as opened it. A
  // line break ends an ordinary string with an error, which is why the closing quote in the "line"
  // case then opens a second unterminated string.
  const LexCase cases[] = {
      {"\"a\"\"b\"", "StringConstant(\"a\\\"b\")"},
      {"`a``b`", "StringConstant(\"a`b\")"},
      {"\"a\\nb\"", "StringConstant(\"a\\nb\")"},
      {"`a\\nb`", "StringConstant(\"a\\\\nb\")"},
      {"`\\${x}`", "StringConstant(\"${x}\")"},
      {"`${", "InterpolatedString(\"\") LeftBrace"},
      {"\"\\x41\\u00e9\\U0001F600\"", "StringConstant(\"A\xc3\xa9\xf0\x9f\x98\x80\")"},
      {"\"\\uD800",
       "LexError(MalformedEscapeSequence(\"\\\\uD800\")) LexError(UnterminatedString)"},
      {"\"\\q", "LexError(MalformedEscapeSequence(\"\\\\q\")) LexError(UnterminatedString)"},
      {"\"open", "LexError(UnterminatedString)"},
      {"\"line\nword\"", "LexError(UnterminatedString) Identifier(\"word\") "
                         "LexError(UnterminatedString)"},
      {"`open", "LexError(UnterminatedString)"},
      {"'x'", "CharConstant('x')"},
      {"'\xc3\xa9'", "CharConstant('\xc3\xa9')"},
      {"'ab'", "LexError(MalformedChar(\"ab\"))"},
      {"''", "LexError(MalformedChar(\"\")) LexError(UnterminatedString)"},
      {"##\"a\"#b\"##", "StringConstant(\"a\\\"#b\")"},
      {"#x", "Reserved(\"#\") Identifier(\"x\")"},
      {"#\"raw\\n\"#", "StringConstant(\"raw\\\\n\")"},
  };
  for (const LexCase &c : cases)
    EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(Lexer, LineContinuationDropsIndentUpToTheQuote) {
  // The quote stands in column 5; spaces up to column 6 vanish, deeper ones stay.
  EXPECT_EQ(lex("x = \"a\\\n      b\""), "Identifier(\"x\") Equals StringConstant(\"a b\")");
}

TEST(Lexer, Positions) {
  // Lines and columns start at 1, and a token carries the position of its first character: two
  // spaces after the break put y at 2:3.
  EXPECT_EQ(lex("let x = 1;\n  y", true),
            "Let@1:1 Identifier(\"x\")@1:5 Equals@1:7 IntegerConstant(1)@1:9 SemiColon@1:10 "
            "Identifier(\"y\")@2:3");
  EXPECT_EQ(lex("`\nabc` x", true), "StringConstant(\"abc\")@1:1 Identifier(\"x\")@2:6");
  // A character given back keeps its own column when it is read again.
  EXPECT_EQ(lex("1.abs", true), "IntegerConstant(1)@1:1 Period@1:2 Identifier(\"abs\")@1:3");
  EXPECT_EQ(lex("1e x", true),
            "IntegerConstant(1)@1:1 Identifier(\"e\")@1:2 Identifier(\"x\")@1:4");
  // A line break right after a quote and a "#" too few inside a raw string is a line break.
  EXPECT_EQ(lex("##\"a\"#\nb\"## x", true),
            "StringConstant(\"a\\\"#\\nb\")@1:1 Identifier(\"x\")@2:6");
}

TEST(Lexer, StringLengthLimit) {
  TokenStreamSettings s;
  // The limit is inclusive: three bytes pass and a fourth fails.
  s.max_string_length = 3;
  EXPECT_EQ(lex("\"abc\"", false, s), "StringConstant(\"abc\")");
  // The first 26 characters are exactly the error token; whatever the stream gives after it is not
  // part of this check.
  EXPECT_EQ(lex("\"abcd\"", false, s).substr(0, 26), "LexError(StringTooLong(3))");
  // Bytes count, not characters.
  EXPECT_EQ(lex("\"\xc3\xa9\xc3\xa9\"", false, s).substr(0, 26), "LexError(StringTooLong(3))");
}

TEST(TokenStream, KeywordsRefusedAndExtra) {
  // The result depends on what the symbol was before. A working operator such as "+" is demoted to
  // a reserved token, while "var" and "$", which are reserved anyway, become errors that call them
  // disabled.
  const std::set<std::string, std::less<>> refused = {"+", "var", "$"};
  const std::map<std::string, std::uint8_t, std::less<>> extra = {{"->", 0}, {"unless", 0}};
  TokenStreamSettings s;
  // The settings hold pointers to these containers, so both must outlive every stream made from s.
  s.refused_symbols = &refused;
  s.extra_keywords = &extra;
  EXPECT_EQ(lex("a + b", false, s), "Identifier(\"a\") Reserved(\"+\") Identifier(\"b\")");
  EXPECT_EQ(lex("var", false, s),
            "LexError(ImproperSymbol(\"var\", \"reserved keyword 'var' is disabled\"))");
  EXPECT_EQ(lex("$", false, s),
            "LexError(ImproperSymbol(\"$\", \"reserved symbol '$' is disabled\"))");
  EXPECT_EQ(lex("-> unless", false, s), "Custom(\"->\") Custom(\"unless\")");
}

// Plays the caller's part around an interpolated text: take the leading piece, read the tokens
// between the braces, then ask for the text to go on.
TEST(TokenStream, ResumeAndRawRequests) {
  TokenStream stream("`a${x}b` c", {});
  EXPECT_EQ(fmt_debug_token(stream.next().token), "InterpolatedString(\"a\")");
  EXPECT_TRUE(stream.next().token.is(TokenKind::LeftBrace));
  EXPECT_EQ(fmt_debug_token(stream.next().token), "Identifier(\"x\")");
  EXPECT_TRUE(stream.next().token.is(TokenKind::RightBrace));
  // The closing brace comes out as an ordinary token, so the caller has to say that back-quoted
  // text follows. Here that yields the remaining "b" up to the closing quote.
  stream.control().resume_back_quoted = true;
  EXPECT_EQ(fmt_debug_token(stream.next().token), "StringConstant(\"b\")");
  // Asks for the next character as it stands, so the blank that is otherwise skipped becomes a
  // token. The request holds for one token: the call after it reads c normally.
  stream.control().raw_char_requested = true;
  EXPECT_EQ(fmt_debug_token(stream.next().token), "UnprocessedRawChar(' ')");
  EXPECT_EQ(fmt_debug_token(stream.next().token), "Identifier(\"c\")");
  // At the end of the text a raw request gives the end token, not a character, and further calls
  // repeat it.
  stream.control().raw_char_requested = true;
  EXPECT_TRUE(stream.next().token.is(TokenKind::Eof));
  EXPECT_TRUE(stream.next().token.is(TokenKind::Eof));
}

TEST(ReservedWords, Flags) {
  struct Flags {
    const char *text;
    bool reserved, keyword_function, method_allowed;
  };
  // Words the language uses itself, such as "fn" or "import", are not flagged as reserved; words
  // it keeps back, such as "var" or "goto", are. The three rows with keyword_function set are
  // reserved as well, and of these just "type_of" may be called as a method. "got" and the empty
  // text check that a near miss or no text at all is not taken for a match.
  const Flags cases[] = {
      {"Fn", true, true, false},
      {"eval", true, true, false},
      {"type_of", true, true, true},
      {"fn", false, false, false},
      {"import", false, false, false},
      {"export", false, false, false},
      {"as", false, false, false},
      {"private", false, false, false},
      {"exit", false, false, false},
      {"?.", false, false, false},
      {"?[", false, false, false},
      {"this", true, false, false},
      {"null", true, false, false},
      {"nil", true, false, false},
      {"var", true, false, false},
      {"match", true, false, false},
      {"===", true, false, false},
      {"goto", true, false, false},
      {"got", false, false, false},
      {"", false, false, false},
      {"is_def_var_", false, false, false},
  };
  for (const Flags &c : cases) {
    const ReservedWord w = lookup_reserved_word(c.text);
    EXPECT_EQ(w.reserved, c.reserved) << c.text;
    EXPECT_EQ(w.keyword_function, c.keyword_function) << c.text;
    EXPECT_EQ(w.method_allowed, c.method_allowed) << c.text;
  }
}

} // namespace
} // namespace scrivel
