/*
 * Reads the bodies of quoted and raw string literals one character at a time, turning escapes into
 * UTF-8 text and moving the position on as it goes. Both scanners note in the lexer state how the
 * open literal has to be closed, so a literal that is still open at the end of the input can be
 * continued by a later call. has_resume tells that caller whether there is anything to continue,
 * and it is cleared when the closing delimiter is found. Errors are handed back in the result
 * together with the position to report.
 */
#include "scrivel/tokenizer/string_literal.h"

namespace scrivel {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9')
    return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Text gathered before the error is not passed on; the result carries just the error and its
// place.
ScanResult failure(LexError error, Position at) {
  ScanResult r;
  r.ok = false;
  r.error = std::move(error);
  r.error_pos = at;
  return r;
}

// Counts UTF-8 bytes, not characters, and a text of exactly the limit still passes: a limit of 4
// admits two characters of two bytes each.
bool too_long(const LexerState &state, const std::string &text) {
  return state.max_string_length != 0 && text.size() > state.max_string_length;
}

LexError too_long_error(const LexerState &state) {
  LexError e = LexError::of(LexErrorKind::StringTooLong);
  e.limit = state.max_string_length;
  return e;
}

} // namespace

// The value's range picks the length: U+00E9 becomes the two bytes C3 A9. Surrogates and values
// above 0x10FFFF are not looked for here, so scan_quoted_text tests an escape's value before
// appending it.
void append_utf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

ScanResult scan_quoted_text(LexerInput &input, LexerState &state, Position &pos,
                            char32_t terminator, bool keep_line_breaks, bool line_continuation,
                            bool interpolation) {
  const Position start = pos;
  state.resume_text.clear();
  append_utf8(state.resume_text, terminator);
  state.has_resume = true;
  ScanResult result;
  // Source text of the escape being read, kept for error messages. It is empty outside an escape,
  // and that is how the branches below tell a plain character from an escaped one.
  std::string escape;
  unsigned skip_column = 0;

  for (;;) {
    std::optional<char32_t> next = input.next_char();
    if (!next) {
      // End of input.
      position_advance(pos);
      // A literal that may span lines, or one whose last character was a continuing backslash, is
      // not an error here: has_resume stays set and the text so far is returned as a good result.
      if (keep_line_breaks || (line_continuation && !escape.empty())) {
        if (too_long(state, result.text))
          return failure(too_long_error(state), start);
        return result;
      }
      state.has_resume = false;
      return failure(LexError::of(LexErrorKind::UnterminatedString), start);
    }
    char32_t c = *next;
    position_advance(pos);

    if (interpolation && escape.empty()) {
      const std::optional<char32_t> p = input.peek_char();
      if (c == '\\' && p == U'$') {
        // The dollar must be taken to see whether a brace follows it. If none does, the dollar
        // goes back and the backslash is treated below like any other.
        input.next_char();
        if (input.peek_char() == U'{') {
          position_advance(pos);
          c = '$';
          // Written as text: take the brace so it cannot start an interpolation.
          result.text += "${";
          input.next_char();
          position_advance(pos);
          if (result.first_position.is_none())
            result.first_position = pos;
          continue;
        }
        input.unget_char('$');
      } else if (c == '$' && p == U'{') {
        // Just the dollar has been taken; the brace is still in the input when the scan stops.
        state.has_resume = false;
        result.stopped_at_interpolation = true;
        return result;
      }
    }

    if (too_long(state, result.text))
      return failure(too_long_error(state), start);

    if (c == terminator && escape.empty()) {
      if (input.peek_char() != terminator) {
        state.has_resume = false;
        if (too_long(state, result.text))
          return failure(too_long_error(state), start);
        return result;
      }
      // A doubled terminator stands for one: the second is taken here and the first falls through
      // to the append at the end, so a""b closed by a quote yields a"b.
      input.next_char();
      position_advance(pos);
    } else if (c == terminator && escape == "\\") {
      escape.clear();
      if (result.first_position.is_none())
        result.first_position = pos;
      append_utf8(result.text, c);
      continue;
    }

    if (result.first_position.is_none())
      result.first_position = pos;

    if (c == '\n') {
      if (keep_line_breaks) {
        result.text += '\n';
        position_new_line(pos);
      } else if (line_continuation && escape == "\\") {
        escape.clear();
        position_new_line(pos);
        // White space on the continued line is dropped up to the opening delimiter's column. With
        // the delimiter at column 5 this is 6, so blanks at columns up to 5 vanish and one at
        // column 6 is kept.
        skip_column = start.column + 1u;
      } else {
        position_rewind(pos);
        state.has_resume = false;
        return failure(LexError::of(LexErrorKind::UnterminatedString), start);
      }
    } else if (c == '\r' && input.peek_char() == U'\n') {
      // Dropped; the line feed follows.
    } else if (escape == "\\" && state.json_escapes && (c == '/' || c == 'b' || c == 'f')) {
      escape.clear();
      result.text += c == '/' ? '/' : c == 'b' ? '\b' : '\f';
    } else if (escape == "\\" && (c == 'n' || c == 'r' || c == 't')) {
      escape.clear();
      result.text += c == 'n' ? '\n' : c == 'r' ? '\r' : '\t';
    } else if (c == '\\' && !keep_line_breaks && escape.empty()) {
      // With keep_line_breaks set this branch is not reached, so a backslash is kept as ordinary
      // text.
      escape = "\\";
    } else if (c == '\\' && escape == "\\") {
      escape.clear();
      result.text += '\\';
    } else if (escape == "\\" && (c == 'x' || c == 'u' || c == 'U')) {
      // The digits name a code point, not a byte, so \xE9 adds the two-byte UTF-8 form of U+00E9.
      // Eight digits still fit the 32 bits of value.
      const int digits = c == 'x' ? 2 : c == 'u' ? 4 : 8;
      append_utf8(escape, c);
      std::uint32_t value = 0;
      for (int i = 0; i < digits; ++i) {
        const std::optional<char32_t> d = input.next_char();
        if (!d)
          return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
        position_advance(pos);
        // Added before the digit test, so that the error text includes the character that broke
        // the escape.
        append_utf8(escape, *d);
        const int v = hex_value(*d);
        if (v < 0)
          return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
        value = value * 16 + static_cast<std::uint32_t>(v);
      }
      if (state.json_escapes && c == 'u' && value >= 0xD800 && value <= 0xDBFF) {
        // JSON writes a character beyond the first plane as two escapes.
        std::uint32_t low = 0;
        for (const char want : {'\\', 'u'}) {
          const std::optional<char32_t> d = input.next_char();
          if (!d || *d != static_cast<char32_t>(want))
            return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
          position_advance(pos);
          append_utf8(escape, *d);
        }
        for (int i = 0; i < 4; ++i) {
          const std::optional<char32_t> d = input.next_char();
          const int v = d ? hex_value(*d) : -1;
          if (v < 0)
            return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
          position_advance(pos);
          append_utf8(escape, *d);
          low = low * 16 + static_cast<std::uint32_t>(v);
        }
        if (low < 0xDC00 || low > 0xDFFF)
          return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
        // Each half supplies ten bits above the first plane: D83D and DE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
      }
      // Pairs were joined above, so a surrogate left at this point stands alone and has no valid
      // UTF-8 form.
      if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
      append_utf8(result.text, value);
      escape.clear();
    } else if (!escape.empty()) {
      append_utf8(escape, c);
      return failure(LexError::of(LexErrorKind::MalformedEscapeSequence, escape), pos);
    } else if (is_white_space(c) && pos.column < skip_column) {
      // Indentation of a continued line, up to the opening quote's column.
    } else {
      append_utf8(result.text, c);
      // The first character kept on the line ends the indentation, so later blanks are text.
      skip_column = 0;
    }
  }
}

ScanResult scan_raw_string(LexerInput &input, LexerState &state, Position &pos,
                           std::size_t hashes) {
  const Position start = pos;
  // A fresh literal arrives with its first "#" already taken, hence the count starts at 1. A
  // continued literal passes its count in and goes straight to the body, with no opening quote
  // expected.
  if (hashes == 0) {
    hashes = 1;
    while (input.peek_char() == U'#') {
      input.next_char();
      position_advance(pos);
      ++hashes;
    }
    const std::optional<char32_t> quote = input.next_char();
    if (!quote)
      return failure(LexError::of(LexErrorKind::UnterminatedString), start);
    if (*quote != '"') {
      std::string found;
      append_utf8(found, *quote);
      return failure(LexError::of(LexErrorKind::UnexpectedInput, found), start);
    }
    position_advance(pos);
  }
  // The length of this run is the count to pass as hashes when the literal is continued.
  state.resume_text.assign(hashes, '#');
  state.has_resume = true;

  ScanResult result;
  // A quote may start the closing delimiter, so it and the k hashes after it are held back from
  // the text until the next characters decide. With two hashes, a"#b"## yields a"#b: the first
  // attempt fails at b and is written out, the second completes.
  bool attempt = false;
  std::size_t k = 0;
  for (;;) {
    const std::optional<char32_t> next = input.next_char();
    if (!next)
      return result;
    const char32_t c = *next;
    position_advance(pos);
    if (c == '"') {
      if (attempt) {
        // The earlier quote was text after all, but this one may still close the literal, so a new
        // attempt starts at once: with one hash, ""# yields a single quote.
        result.text += '"';
        result.text.append(k, '#');
      }
      attempt = true;
      k = 0;
    } else if (c == '#') {
      if (attempt) {
        if (++k == hashes) {
          state.has_resume = false;
          return result;
        }
      } else {
        result.text += '#';
      }
    } else {
      if (attempt) {
        result.text += '"';
        result.text.append(k, '#');
        attempt = false;
      }
      append_utf8(result.text, c);
      // A line feed that ends a closing attempt is still a line break of the source.
      if (c == '\n')
        position_new_line(pos);
    }
    if (result.first_position.is_none())
      result.first_position = pos;
    if (too_long(state, result.text))
      return failure(too_long_error(state), start);
  }
}

} // namespace scrivel
