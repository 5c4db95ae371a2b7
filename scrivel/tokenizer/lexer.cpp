/*
 * Decodes UTF-8 text into characters and cuts them into tokens, one per lex_token call. Each call
 * first finishes what an earlier one left open in LexerState, a block comment or a string, then
 * skips blanks and comments and dispatches on the next character. Symbols are matched longest
 * first with one character of lookahead; words, numbers and strings go to their own scanners.
 * Failures come back as error tokens rather than exceptions. The position must move in step with
 * the characters taken, so a character that is given back has its column given back too.
 */
#include "scrivel/tokenizer/lexer.h"

#include "scrivel/support/internal_error.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/tokenizer/string_literal.h"

#include <charconv>
#include <cstdlib>

namespace scrivel {

// Reads one character at byte offset at, which must lie inside the text, and moves at past it.
// Malformed input yields U+FFFD and moves one byte only, so decoding always advances and picks up
// again at the very next byte.
char32_t LexerInput::decode(std::size_t &at) const {
  const auto b0 = static_cast<unsigned char>(text_[at]);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    c = b0 & 0x07;
  } else {
    ++at;
    return 0xFFFD;
  }
  if (at + static_cast<std::size_t>(len) > text_.size()) {
    ++at;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text_[at + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses characters written in more bytes than they need: C0 80 decodes to 0 in two bytes,
  // which is below 0x80. Surrogates and values above 0x10FFFF are refused as well.
  const bool overlong =
      (len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += static_cast<std::size_t>(len);
  return c;
}

// Holds at most two characters, as many as the "!in" lookahead gives back; a third is an engine
// error and aborts.
void LexerInput::unget_char(char32_t c) {
  if (num_pushed_ == 2)
    internal_error("cannot unget more than 2 characters!");
  pushed_[num_pushed_++] = c;
}

namespace {

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_word_char(char32_t c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; }

bool peek_is(LexerInput &in, char32_t c) { return in.peek_char() == c; }

// Takes the peeked character (which the caller has checked) and advances.
void take(LexerInput &in, Position &pos) {
  in.next_char();
  position_advance(pos);
}

TokenAt at(Token token, Position pos) { return TokenAt{std::move(token), pos}; }

TokenAt reserved(std::string text, Position pos) {
  return at(Token::text(TokenKind::Reserved, std::move(text)), pos);
}

TokenAt lex_error(LexError e, Position pos) { return at(Token::lex_error(std::move(e)), pos); }

// A failed scan is reported where the scanner found the problem, a good string at its opening
// position.
TokenAt string_token(ScanResult r, Position start) {
  if (!r.ok)
    return lex_error(std::move(r.error), r.error_pos);
  return at(Token::text(TokenKind::StringConstant, std::move(r.text)), start);
}

// Text that stopped at an interpolation becomes InterpolatedString instead of StringConstant,
// which tells the parser that more of the string follows.
TokenAt back_quoted_token(ScanResult r, Position start) {
  if (!r.ok)
    return lex_error(std::move(r.error), r.error_pos);
  return at(Token::text(r.stopped_at_interpolation ? TokenKind::InterpolatedString
                                                   : TokenKind::StringConstant,
                        std::move(r.text)),
            start);
}

// Decodes the scanned text again to count characters, not bytes: a two-byte letter such as é
// passes, while empty text or "ab" is malformed.
TokenAt char_token(ScanResult r, Position start) {
  if (!r.ok)
    return lex_error(std::move(r.error), r.error_pos);
  // Exactly one character?
  LexerInput chars(r.text);
  const std::optional<char32_t> first = chars.next_char();
  if (first && !chars.peek_char())
    return at(Token::character(*first), start);
  return lex_error(LexError::of(LexErrorKind::MalformedChar, std::move(r.text)), start);
}

// Takes the digits without sign or prefix. They fill all 64 bits, so sixteen F digits in hex give
// -1; no digits at all, or a value beyond 64 bits, is malformed.
Token finish_radix_number(std::string_view digits, int radix, bool negative) {
  std::uint64_t value = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    return Token::lex_error(LexError::of(LexErrorKind::MalformedNumber, std::string(digits)));
  // Two's complement negation on the unsigned value, which cannot overflow: "-0x10" gives 16, then
  // -16.
  if (negative)
    value = ~value + 1;
  return Token::integer(static_cast<std::int64_t>(value));
}

// Tries a 64-bit integer first and falls back to a double, so 9223372036854775808, one above the
// integer maximum, becomes a float. The sign is part of the text, which lets the smallest integer,
// -9223372036854775808, stay an integer.
Token finish_decimal_number(const std::string &text) {
  std::int64_t i = 0;
  const char *first = text.data();
  const char *last = text.data() + text.size();
  if (auto [end, ec] = std::from_chars(first, last, i); ec == std::errc() && end == last)
    return Token::integer(i);
  double f = 0;
  auto [end, ec] = std::from_chars(first, last, f);
  if (end == last && (ec == std::errc() || ec == std::errc::result_out_of_range)) {
    // On out of range from_chars leaves f unchanged, so strtod supplies the value: "1e400" becomes
    // infinity, and a number too small becomes zero or nearly so.
    if (ec == std::errc::result_out_of_range)
      f = std::strtod(text.c_str(), nullptr);
    return Token::floating(f, text);
  }
  return Token::lex_error(LexError::of(LexErrorKind::MalformedNumber, text));
}

// The number whose first digit was just taken; text holds that digit (after a "-" if negative).
Token scan_number(LexerInput &in, Position &pos, std::string text) {
  int radix = 10;
  // Where the digits start after a radix prefix: in "-0x1F" it is 3, so finish_radix_number sees
  // "1F".
  std::size_t digits_from = 0;
  bool has_point = false, has_exponent = false;
  const bool negative = text.front() == '-';
  const std::string_view zero = negative ? "-0" : "0";
  for (;;) {
    const std::optional<char32_t> p = in.peek_char();
    if (!p)
      break;
    const char32_t c = *p;
    // A digit the radix does not allow ends the number instead of failing it: "0b12" yields 1, and
    // the 2 starts the next token.
    const bool valid = radix == 16
                           ? (is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                       : radix == 8 ? (c >= '0' && c <= '7')
                       : radix == 2 ? (c == '0' || c == '1')
                                    : is_digit(c);
    if (valid) {
      take(in, pos);
      // Underscores are taken but not stored, so "1_000" reads as 1000.
      text += static_cast<char>(c);
    } else if (c == '_') {
      take(in, pos);
    } else if (radix == 10 && text == zero &&
               (c == 'x' || c == 'X' || c == 'o' || c == 'O' || c == 'b' || c == 'B')) {
      take(in, pos);
      text += static_cast<char>(c);
      radix = (c == 'x' || c == 'X') ? 16 : (c == 'o' || c == 'O') ? 8 : 2;
      digits_from = text.size();
    } else if (radix == 10 && c == '.' && !has_point && !has_exponent) {
      take(in, pos);
      // What follows the point decides its meaning. A digit makes a fraction. In "1..5" or
      // "1.abs", or at the end of input, the point is given back and the number stays an integer.
      // Before anything else, as in "1.)", the number ends as "1.0", a float.
      const std::optional<char32_t> q = in.peek_char();
      if (q && is_digit(*q)) {
        text += '.';
        has_point = true;
      } else if (!q || *q == '.' || *q == '_' || is_ascii_letter(*q)) {
        // Given back, so its column is given back too: taking it again must not count it twice.
        in.unget_char('.');
        position_rewind(pos);
        break;
      } else {
        text += ".0";
        break;
      }
    } else if (radix == 10 && (c == 'e' || c == 'E') && !has_exponent) {
      take(in, pos);
      const std::optional<char32_t> q = in.peek_char();
      if (q && is_digit(*q)) {
        text += 'e';
        has_exponent = true;
      } else if (q && (*q == '+' || *q == '-')) {
        // The sign is accepted without looking for a digit behind it; "1e+" alone is then refused
        // by finish_decimal_number, which must use up the whole text.
        take(in, pos);
        text += 'e';
        text += static_cast<char>(*q);
        has_exponent = true;
      } else {
        // As for the ".": the "e" is read again as a word at its own column.
        in.unget_char(c);
        position_rewind(pos);
        break;
      }
    } else {
      break;
    }
  }
  if (radix != 10)
    return finish_radix_number(std::string_view(text).substr(digits_from), radix, negative);
  return finish_decimal_number(text);
}

// Collects the longest run of ASCII letters, digits and underscores, then classifies it in order:
// keyword, reserved word, identifier, malformed name. The order matters, since a keyword must not
// come out as an identifier.
TokenAt scan_word(LexerInput &in, Position &pos, char32_t first, Position start) {
  std::string word(1, static_cast<char>(first));
  while (true) {
    const std::optional<char32_t> p = in.peek_char();
    if (!p || !is_word_char(*p))
      break;
    take(in, pos);
    word += static_cast<char>(*p);
  }
  const TokenKind kw = token_from_syntax(word);
  if (kw != TokenKind::NoToken)
    return at(Token(kw), start);
  if (lookup_reserved_word(word).reserved)
    return reserved(std::move(word), start);
  if (is_valid_identifier(word))
    return at(Token::text(TokenKind::Identifier, std::move(word)), start);
  return lex_error(LexError::of(LexErrorKind::MalformedIdentifier, std::move(word)), start);
}

// Returns the remaining nesting level.
std::uint32_t scan_block_comment(LexerInput &in, std::uint32_t level, Position &pos) {
  while (level > 0) {
    const std::optional<char32_t> c = in.next_char();
    if (!c)
      break;
    position_advance(pos);
    if (*c == '\n') {
      position_new_line(pos);
    } else if (*c == '*' && peek_is(in, '/')) {
      take(in, pos);
      --level;
    } else if (*c == '/' && peek_is(in, '*')) {
      take(in, pos);
      ++level;
    }
  }
  return level;
}

void skip_line_comment(LexerInput &in, Position &pos) {
  while (true) {
    const std::optional<char32_t> c = in.next_char();
    if (!c)
      return;
    position_advance(pos);
    if (*c == '\n') {
      position_new_line(pos);
      return;
    }
    if (*c == '\r') {
      // Takes "\r\n" as a single line end, so the line count rises by one.
      if (peek_is(in, '\n'))
        take(in, pos);
      position_new_line(pos);
      return;
    }
  }
}

TokenAt sym(TokenKind kind, Position pos) { return at(Token(kind), pos); }

} // namespace

// Returns the next token and leaves pos at the last character consumed. The state must be passed
// from call to call, because it carries an open comment or string over to later input; its
// non_unary flag decides whether a sign is binary or unary.
TokenAt lex_token(LexerState &state, LexerInput &in, Position &pos) {
  if (state.comment_level > 0) {
    state.comment_level = scan_block_comment(in, state.comment_level, pos);
    // Still inside the comment at the end of the input: the level stays in the state, so the next
    // call goes on from there.
    if (state.comment_level > 0)
      return sym(TokenKind::Eof, pos);
  }
  if (state.has_resume) {
    // resume_text says how to go on with an open string: a run of "#" means a raw string, and its
    // length is passed on as the number of hashes; otherwise its first character is the closing
    // quote. It must not be empty while has_resume is set. The request is cleared before scanning
    // because the scanners receive the state too.
    const std::string resume = std::move(state.resume_text);
    state.resume_text.clear();
    state.has_resume = false;
    ScanResult r =
        resume.front() == '#'
            ? scan_raw_string(in, state, pos, resume.size())
            : scan_quoted_text(in, state, pos, static_cast<unsigned char>(resume.front()), true,
                               false, true);
    // The opening quote was read by an earlier call, so the token takes the position the scanner
    // reports for this stretch.
    const Position first = r.first_position;
    if (resume.front() == '#')
      return string_token(std::move(r), first);
    return back_quoted_token(std::move(r), first);
  }

  for (;;) {
    const std::optional<char32_t> next = in.next_char();
    if (!next) {
      // Advances a copy, so asking again at the end of input reports the same place instead of
      // drifting to the right.
      Position end = pos;
      position_advance(end);
      return sym(TokenKind::Eof, end);
    }
    const char32_t c = *next;
    position_advance(pos);
    // Copied after the advance, so it names the token's first character however far pos moves on.
    const Position start = pos;
    const std::optional<char32_t> p = in.peek_char();
    // p is a copy, so it still holds the old character after take; at the end of input it is empty
    // and matches nothing.
    auto followed = [&](char32_t ch) { return p == ch; };

    switch (c) {
    case '\t':
    case '\f':
    case '\r':
    case ' ':
      continue;
    case '\n':
      position_new_line(pos);
      continue;
    case '!':
      if (followed('.')) {
        take(in, pos);
        return reserved("!.", start);
      }
      if (followed('=')) {
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return reserved("!==", start);
        }
        return sym(TokenKind::NotEqualsTo, start);
      }
      if (followed('i')) {
        // "!in" counts as one operator only when no word character follows, so "!inside" stays "!"
        // and a name. The position waits until the match is certain; on failure "n" goes back
        // before "i", so that "i" is read first again.
        in.next_char();
        if (peek_is(in, 'n')) {
          in.next_char();
          const std::optional<char32_t> after = in.peek_char();
          if (!after || !is_word_char(*after)) {
            position_advance(pos);
            position_advance(pos);
            return sym(TokenKind::NotIn, start);
          }
          in.unget_char('n');
        }
        in.unget_char('i');
      }
      return sym(TokenKind::Bang, start);
    case '#':
      if (followed('{')) {
        take(in, pos);
        return sym(TokenKind::MapStart, start);
      }
      if (followed(' ')) {
        // Exactly one blank is looked through here, so that "# {" comes back as a single reserved
        // token.
        take(in, pos);
        if (peek_is(in, '{')) {
          take(in, pos);
          return reserved("# {", start);
        }
        return reserved("#", start);
      }
      if (followed('!')) {
        take(in, pos);
        return reserved("#!", start);
      }
      // The first "#" is already taken; the scanner gets a count of 0, unlike a resumed raw
      // string, and finds the rest of the opening itself.
      if (followed('"') || followed('#'))
        return string_token(scan_raw_string(in, state, pos, 0), start);
      return reserved("#", start);
    case '$':
      return reserved("$", start);
    case '%':
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::ModuloAssign, start);
      }
      return sym(TokenKind::Modulo, start);
    case '&':
      if (followed('&')) {
        take(in, pos);
        return sym(TokenKind::And, start);
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::AndAssign, start);
      }
      return sym(TokenKind::Ampersand, start);
    case '\'':
      if (followed('\''))
        return lex_error(LexError::of(LexErrorKind::MalformedChar), start);
      return char_token(scan_quoted_text(in, state, pos, '\'', false, false, false), start);
    case '"':
      return string_token(scan_quoted_text(in, state, pos, '"', false, true, false), start);
    case '`': {
      // A line break directly after the opening back quote is dropped from the string's text, but
      // still counts as a line.
      if (followed('\n')) {
        take(in, pos);
        position_new_line(pos);
      } else if (followed('\r')) {
        take(in, pos);
        if (peek_is(in, '\n'))
          take(in, pos);
        position_new_line(pos);
      }
      return back_quoted_token(scan_quoted_text(in, state, pos, '`', true, false, true), start);
    }
    case '(':
      // An adjacent pair is one Unit token, while "( )" with a blank gives two separate
      // parentheses.
      if (followed(')')) {
        take(in, pos);
        return sym(TokenKind::Unit, start);
      }
      if (followed('*')) {
        take(in, pos);
        return reserved("(*", start);
      }
      return sym(TokenKind::LeftParen, start);
    case ')':
      return sym(TokenKind::RightParen, start);
    case '*':
      if (followed(')')) {
        take(in, pos);
        return reserved("*)", start);
      }
      if (followed('*')) {
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return sym(TokenKind::PowerOfAssign, start);
        }
        return sym(TokenKind::PowerOf, start);
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::MultiplyAssign, start);
      }
      return sym(TokenKind::Multiply, start);
    case '+':
      if (followed('+')) {
        take(in, pos);
        return reserved("++", start);
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::PlusAssign, start);
      }
      return sym(state.non_unary ? TokenKind::Plus : TokenKind::UnaryPlus, start);
    case ',':
      return sym(TokenKind::Comma, start);
    case '-':
      // After an operand "a-1" must subtract, so the minus stands alone and the digit is left for
      // the next call. Otherwise "-1" is one literal, its sign kept in the text.
      if (p && is_digit(*p)) {
        if (state.non_unary)
          return sym(TokenKind::Minus, start);
        take(in, pos);
        std::string text = "-";
        text += static_cast<char>(*p);
        return at(scan_number(in, pos, std::move(text)), start);
      }
      if (followed('-')) {
        take(in, pos);
        return reserved("--", start);
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::MinusAssign, start);
      }
      if (followed('>')) {
        take(in, pos);
        return reserved("->", start);
      }
      return sym(state.non_unary ? TokenKind::Minus : TokenKind::UnaryMinus, start);
    case '.':
      if (followed('.')) {
        // Two points are taken before the third character is examined: "..=" is the inclusive
        // range, "..." is reserved and plain ".." is the exclusive range.
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return sym(TokenKind::InclusiveRange, start);
        }
        if (peek_is(in, '.')) {
          take(in, pos);
          return reserved("...", start);
        }
        return sym(TokenKind::ExclusiveRange, start);
      }
      return sym(TokenKind::Period, start);
    case '/':
      if (followed('*')) {
        take(in, pos);
        // An unclosed comment ends the token stream for this input and stays recorded in the
        // state; a closed one yields no token, and the loop moves on.
        state.comment_level = scan_block_comment(in, 1, pos);
        if (state.comment_level > 0)
          return sym(TokenKind::Eof, pos);
        continue;
      }
      if (followed('/')) {
        take(in, pos);
        skip_line_comment(in, pos);
        continue;
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::DivideAssign, start);
      }
      return sym(TokenKind::Divide, start);
    case ':':
      if (followed(':')) {
        take(in, pos);
        if (peek_is(in, '<')) {
          take(in, pos);
          return reserved("::<", start);
        }
        return sym(TokenKind::DoubleColon, start);
      }
      if (followed(';')) {
        take(in, pos);
        return reserved(":;", start);
      }
      if (followed('=')) {
        take(in, pos);
        return reserved(":=", start);
      }
      return sym(TokenKind::Colon, start);
    case ';':
      return sym(TokenKind::SemiColon, start);
    case '<':
      if (followed('-')) {
        take(in, pos);
        return reserved("<-", start);
      }
      if (followed('|')) {
        take(in, pos);
        return reserved("<|", start);
      }
      if (followed('<')) {
        // The longest form wins: "<<=" is one assignment token, and "<<" is returned only when no
        // "=" follows. The "**", ">>" and "==" cases work alike.
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return sym(TokenKind::LeftShiftAssign, start);
        }
        return sym(TokenKind::LeftShift, start);
      }
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::LessThanEqualsTo, start);
      }
      return sym(TokenKind::LessThan, start);
    case '=':
      if (followed('=')) {
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return reserved("===", start);
        }
        return sym(TokenKind::EqualsTo, start);
      }
      if (followed('>')) {
        take(in, pos);
        return sym(TokenKind::DoubleArrow, start);
      }
      return sym(TokenKind::Equals, start);
    case '>':
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::GreaterThanEqualsTo, start);
      }
      if (followed('>')) {
        take(in, pos);
        if (peek_is(in, '=')) {
          take(in, pos);
          return sym(TokenKind::RightShiftAssign, start);
        }
        return sym(TokenKind::RightShift, start);
      }
      return sym(TokenKind::GreaterThan, start);
    case '?':
      if (followed('.')) {
        take(in, pos);
        return sym(TokenKind::Elvis, start);
      }
      if (followed('?')) {
        take(in, pos);
        return sym(TokenKind::DoubleQuestion, start);
      }
      if (followed('[')) {
        take(in, pos);
        return sym(TokenKind::QuestionBracket, start);
      }
      return reserved("?", start);
    case '@':
      return reserved("@", start);
    case '[':
      return sym(TokenKind::LeftBracket, start);
    case ']':
      return sym(TokenKind::RightBracket, start);
    case '^':
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::XOrAssign, start);
      }
      return sym(TokenKind::XOr, start);
    case '{':
      return sym(TokenKind::LeftBrace, start);
    case '}':
      return sym(TokenKind::RightBrace, start);
    case '~':
      return reserved("~", start);
    case '|':
      if (followed('=')) {
        take(in, pos);
        return sym(TokenKind::OrAssign, start);
      }
      if (followed('>')) {
        take(in, pos);
        return reserved("|>", start);
      }
      if (followed('|')) {
        take(in, pos);
        return sym(TokenKind::Or, start);
      }
      return sym(TokenKind::Pipe, start);
    default:
      break;
    }
    // Names and numbers start with ASCII characters only, which is why the casts to char in the
    // scanners lose nothing.
    if (is_ascii_letter(c) || c == '_')
      return scan_word(in, pos, c, start);
    if (is_digit(c))
      return at(scan_number(in, pos, std::string(1, static_cast<char>(c))), start);
    // Encoded back to UTF-8 so that the message shows the whole character; bytes that did not
    // decode appear as U+FFFD.
    std::string text;
    append_utf8(text, c);
    return lex_error(LexError::of(LexErrorKind::UnexpectedInput, std::move(text)), start);
  }
}

} // namespace scrivel
