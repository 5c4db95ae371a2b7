/*
 * Turns a text into coloured byte ranges with one small hand-written scanner per family of
 * formats. highlight_syntax picks the scanner, which walks a Scanner's index from left to right,
 * records a span for what it recognises and moves the index to the end of that span. Each turn of
 * a main loop must move the index by at least one byte, or the loop would not end. Bad input is
 * not reported: an unclosed string or comment runs on to the end of its line or of the text, and
 * unknown bytes are passed over.
 */
#include "input/syntax_highlight.h"

#include <array>

namespace selvor::input {
namespace {

using Spans = std::vector<SyntaxSpan>;

// ASCII only, so the bytes of other UTF-8 characters match no class and are passed over unless a
// longer span encloses them.
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
// A loose set, not a grammar: a run of these characters becomes one number, 1e-5 and 1.2.3 alike.
bool number_char(char c) {
  return digit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}
bool blank(char c) { return c == ' ' || c == '\t'; }
bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Scanner {
  explicit Scanner(std::string_view text) : t(text) {}
  std::string_view t;
  size_t i = 0;
  Spans out;
  bool done() const { return i >= t.size(); }
  // Reads as NUL past the end, so scanners can look ahead without a bounds test; NUL belongs to
  // none of the character classes.
  char at(size_t k) const { return k < t.size() ? t[k] : '\0'; }
  void span(size_t a, size_t b, SpanKind k) {
    // Empty ranges are dropped, so callers need not test for them.
    if (b > a)
      out.push_back({a, b, k});
  }
  // A quoted run from i (the quote); backslash escapes when asked; one that may not span
  // lines ends at the line's end. Returns its end.
  size_t quoted(char q, bool escapes, bool one_line = false) const {
    size_t k = i + 1;
    while (k < t.size()) {
      // Must come before the quote and line tests. In "a\"b" the backslash at 2 moves k to 4, past
      // the inner quote, and the result is 6. A backslash that ends the text moves k beyond it,
      // and the size is returned.
      if (escapes && t[k] == '\\') {
        k += 2;
        continue;
      }
      if (t[k] == q)
        return k + 1;
      if (one_line && t[k] == '\n')
        return k;
      ++k;
    }
    return t.size();
  }
  size_t skip_blanks(size_t k) const {
    while (k < t.size() && blank(t[k]))
      ++k;
    return k;
  }
};

Spans json(std::string_view text) {
  Scanner s{text};
  while (!s.done()) {
    char c = text[s.i];
    if (c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}') {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (c == '"') {
      size_t e = std::min(s.quoted('"', true), text.size());
      size_t k = s.skip_blanks(e);
      // A string is a key when a colon follows after nothing but spaces or tabs: in {"a" : "b"}
      // the first is Key, the second String.
      s.span(s.i, e, s.at(k) == ':' ? SpanKind::Key : SpanKind::String);
      s.i = e;
    } else if (c == '-' || digit(c)) {
      size_t k = s.i + (c == '-' ? 1 : 0);
      while (k < text.size() && number_char(text[k]))
        ++k;
      s.span(s.i, k, SpanKind::Number);
      s.i = k;
    } else if (letter(c)) {
      size_t k = s.i;
      while (k < text.size() && letter(text[k]))
        ++k;
      // The whole run of letters is taken before comparing, so "nullable" is not coloured for its
      // first four.
      auto w = text.substr(s.i, k - s.i);
      if (w == "true" || w == "false" || w == "null")
        s.span(s.i, k, SpanKind::Keyword);
      s.i = k;
    } else {
      ++s.i;
    }
  }
  // `out` is a member, so a plain return would copy it; the move hands over its buffer.
  return std::move(s.out);
}

bool name_start(char c) { return letter(c) || c == '_' || c == ':'; }
bool name_char(char c) {
  return letter(c) || digit(c) || c == '-' || c == '.' || c == ':' || c == '_';
}

// Text between tags gets no spans; `in_tag` switches to the rules for attributes. For <a href="x">
// the spans are '<', the Tag a, the Key href, '=', the String with its quotes, and '>'.
Spans markup(std::string_view text) {
  Scanner s{text};
  bool in_tag = false;
  while (!s.done()) {
    char c = text[s.i];
    if (!in_tag) {
      if (c != '<') {
        ++s.i;
        continue;
      }
      if (text.substr(s.i, 4) == "<!--") {
        // The search starts after the four opening bytes, so the dashes of "<!--" cannot also
        // close the comment.
        size_t e = text.find("-->", s.i + 4);
        e = e == std::string_view::npos ? text.size() : e + 3;
        s.span(s.i, e, SpanKind::Comment);
        s.i = e;
        continue;
      }
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
      if (s.at(s.i) == '!' || s.at(s.i) == '/' || s.at(s.i) == '?') {
        s.span(s.i, s.i + 1, SpanKind::Punctuation);
        ++s.i;
      }
      if (name_start(s.at(s.i))) {
        size_t k = s.i;
        while (k < text.size() && name_char(text[k]))
          ++k;
        s.span(s.i, k, SpanKind::Tag);
        s.i = k;
      }
      in_tag = true;
      continue;
    }
    if (c == '"' || c == '\'') {
      // Backslashes do not escape in markup. A '>' inside the quotes belongs to the string and
      // leaves the tag open.
      size_t e = s.quoted(c, false);
      s.span(s.i, e, SpanKind::String);
      s.i = e;
    } else if (c == '/' || c == '=') {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (name_start(c)) {
      size_t k = s.i;
      while (k < text.size() && name_char(text[k]))
        ++k;
      s.span(s.i, k, SpanKind::Key);
      s.i = k;
    } else if (c == '>') {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
      in_tag = false;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

Spans css(std::string_view text) {
  Scanner s{text};
  auto ident_char = [](char c) { return letter(c) || c == '-' || c == ':' || c == '_'; };
  while (!s.done()) {
    char c = text[s.i];
    char n = s.at(s.i + 1);
    if (c == '"' || c == '\'') {
      size_t e = s.quoted(c, true);
      s.span(s.i, std::min(e, text.size()), SpanKind::String);
      s.i = e;
    } else if (c == '#') {
      // The next character decides: "#fff" is a Number, while in "#main" only the '#' is coloured
      // here and the next turn reads "main" as a word.
      if (digit(n) || (n >= 'a' && n <= 'f') || (n >= 'A' && n <= 'F')) {
        size_t k = s.i + 1;
        while (k < text.size() && hex(text[k]))
          ++k;
        s.span(s.i, k, SpanKind::Number);
        s.i = k;
      } else {
        if (ident_char(n))
          s.span(s.i, s.i + 1, SpanKind::Punctuation);
        ++s.i;
      }
    } else if (std::string_view("(),:;[]{}").find(c) != std::string_view::npos) {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (c == '-' || digit(c)) {
      size_t k = s.i + (c == '-' ? 1 : 0);
      while (k < text.size() && number_char(text[k]))
        ++k;
      // Takes the unit into the number. For "1.5em" the loop above already passes 1.5e, and this
      // one adds the m.
      while (k < text.size() && letter(text[k]))
        ++k;
      s.span(s.i, k, SpanKind::Number);
      s.i = k;
    } else if (c == '.' || c == '@') {
      if (ident_char(n))
        s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (c == '/' && n == '*') {
      size_t e = text.find("*/", s.i + 2);
      e = e == std::string_view::npos ? text.size() : e + 2;
      s.span(s.i, e, SpanKind::Comment);
      s.i = e;
    } else if (letter(c) || c == '_') {
      size_t k = s.i;
      while (k < text.size() &&
             (letter(text[k]) || digit(text[k]) || text[k] == '-' || text[k] == '_'))
        ++k;
      // Only a following colon makes a key, so in "color : red" color is Key and red is Keyword.
      size_t after = s.skip_blanks(k);
      s.span(s.i, k, s.at(after) == ':' ? SpanKind::Key : SpanKind::Keyword);
      s.i = k;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

// The size has to grow with the list: too many words fail to compile, too few leave empty entries
// at the end.
constexpr std::array<std::string_view, 39> script_keywords{
    "const", "let",     "var",     "function",  "return", "if",         "else",   "for",
    "while", "do",      "switch",  "case",      "break",  "continue",   "new",    "this",
    "class", "extends", "import",  "export",    "from",   "default",    "async",  "await",
    "try",   "catch",   "finally", "throw",     "typeof", "instanceof", "in",     "of",
    "true",  "false",   "null",    "undefined", "fn",     "loop",       "private"};

bool is_script_keyword(std::string_view w) {
  for (auto k : script_keywords)
    if (k.size() == w.size() && k == w)
      return true;
  return false;
}

Spans script(std::string_view text) {
  Scanner s{text};
  while (!s.done()) {
    char c = text[s.i];
    char n = s.at(s.i + 1);
    if (c == '"' || c == '\'' || c == '`') {
      // Only a template runs on over the lines of a text of many.
      size_t e = std::min(s.quoted(c, true, c != '`'), text.size());
      s.span(s.i, e, SpanKind::String);
      s.i = e;
    } else if (c == '/' && n == '*') {
      size_t e = text.find("*/", s.i + 2);
      e = e == std::string_view::npos ? text.size() : e + 2;
      s.span(s.i, e, SpanKind::Comment);
      s.i = e;
    } else if (c == '/' && n == '/') {
      // Without a line break, find gives npos, the largest size_t, and min turns it into the
      // text's end. Both comment tests stand before the punctuation test, whose set holds '/' too.
      size_t e = std::min(text.find('\n', s.i), text.size());
      s.span(s.i, e, SpanKind::Comment);
      s.i = e;
    } else if (std::string_view("!%&()*+,-./:;<=>?[]{|}").find(c) != std::string_view::npos) {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (digit(c)) {
      size_t k = s.i;
      while (k < text.size() && number_char(text[k]))
        ++k;
      s.span(s.i, k, SpanKind::Number);
      s.i = k;
    } else if (letter(c) || c == '$' || c == '_') {
      // The word is passed over whole even when it is no keyword, so "x1" yields no Number and
      // "index" no "in".
      size_t k = s.i;
      while (k < text.size() &&
             (letter(text[k]) || digit(text[k]) || text[k] == '_' || text[k] == '$'))
        ++k;
      if (is_script_keyword(text.substr(s.i, k - s.i)))
        s.span(s.i, k, SpanKind::Keyword);
      s.i = k;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

Spans markdown(std::string_view text) {
  Scanner s{text};
  s.i = s.skip_blanks(0);
  // The end of the text counts as a blank, so a lone "#" or "-" is already a marker.
  auto ends_marker = [&](size_t k) { return k >= text.size() || blank(text[k]); };
  if (s.at(s.i) == '#') {
    size_t k = s.i;
    while (k < text.size() && text[k] == '#')
      ++k;
    if (ends_marker(k)) {
      // One span covers everything that follows, with no inline spans inside it. "#tag" has no
      // blank after the '#' and goes on to the inline rules.
      s.span(s.i, text.size(), SpanKind::Heading);
      return std::move(s.out);
    }
  }
  char c0 = s.at(s.i);
  // Decided before the inline loop, which would take the star for emphasis: "* a" is a list item,
  // "*a*" is not.
  if ((c0 == '*' || c0 == '+' || c0 == '-') && ends_marker(s.i + 1)) {
    s.span(s.i, s.i + 1, SpanKind::Punctuation);
    s.i = s.skip_blanks(s.i + 1);
  } else if (digit(c0)) {
    size_t k = s.i;
    while (k < text.size() && digit(text[k]))
      ++k;
    // For "12. x" k is 2, the marker spans 0 to 3 and scanning resumes at 4; "12.5" is no marker.
    if (s.at(k) == '.' && ends_marker(k + 1)) {
      s.span(s.i, k + 1, SpanKind::Punctuation);
      s.i = s.skip_blanks(k + 1);
    }
  }
  while (!s.done()) {
    char c = text[s.i];
    if (c == '*' || c == '_') {
      size_t k = s.i;
      while (k < text.size() && text[k] == c)
        ++k;
      s.span(s.i, k, SpanKind::Punctuation);
      s.i = k;
    } else if (c == '[') {
      size_t e = text.find(']', s.i);
      if (e == std::string_view::npos) {
        ++s.i;
        continue;
      }
      ++e;
      // In "[a](b)" e is 3 after the bracket, and the ')' at 5 extends it to 6. With no ')' only
      // the bracketed part is coloured.
      if (s.at(e) == '(') {
        size_t p = text.find(')', e);
        if (p != std::string_view::npos)
          e = p + 1;
      }
      s.span(s.i, e, SpanKind::Key);
      s.i = e;
    } else if (c == '`') {
      size_t k = s.i;
      while (k < text.size() && text[k] == '`')
        ++k;
      // Code closes only at a run of exactly as many backticks as opened it. In "``a`b``" n is 2,
      // the single one at 3 is skipped, and the run from 5 to 7 ends the span. With no such run
      // the span takes the rest of the text.
      size_t n = k - s.i;
      size_t e = text.size();
      for (size_t q = k; q < text.size();) {
        if (text[q] != '`') {
          ++q;
          continue;
        }
        size_t r = q;
        while (r < text.size() && text[r] == '`')
          ++r;
        if (r - q == n) {
          e = r;
          break;
        }
        q = r;
      }
      s.span(s.i, e, SpanKind::String);
      s.i = e;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

Spans yaml(std::string_view text) {
  Scanner s{text};
  s.i = s.skip_blanks(0);
  if (s.at(s.i) == '#') {
    s.span(s.i, text.size(), SpanKind::Comment);
    return std::move(s.out);
  }
  // The dash needs a blank or the end after it, so "-5" is left for the number branch.
  if (s.at(s.i) == '-' && (s.i + 1 >= text.size() || blank(text[s.i + 1]))) {
    s.span(s.i, s.i + 1, SpanKind::Punctuation);
    s.i = s.skip_blanks(s.i + 1);
  }
  char k0 = s.at(s.i);
  if (letter(k0) || k0 == ':' || k0 == '_') {
    // Whichever of '#' and ':' comes first decides, so a colon inside a trailing comment makes no
    // key.
    size_t stop = text.find_first_of("#:", s.i);
    if (stop != std::string_view::npos && text[stop] == ':') {
      size_t e = stop;
      // Blanks before the colon stay outside the key: "name : x" gives Key 0 to 4 and the colon 5
      // to 6.
      while (e > s.i && blank(text[e - 1]))
        --e;
      s.span(s.i, e, SpanKind::Key);
      s.span(stop, stop + 1, SpanKind::Punctuation);
      s.i = stop + 1;
    }
  }
  while (!s.done()) {
    char c = text[s.i];
    if (c == '"') {
      size_t e = std::min(s.quoted('"', true), text.size());
      s.span(s.i, e, SpanKind::String);
      s.i = e;
    } else if (c == '\'') {
      size_t e = s.quoted('\'', false);
      s.span(s.i, e, SpanKind::String);
      s.i = e;
    } else if (c == '#') {
      s.span(s.i, text.size(), SpanKind::Comment);
      s.i = text.size();
    } else if (c == ',' || c == '[' || c == ']' || c == '{' || c == '}') {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (c == '-' || digit(c)) {
      size_t k = s.i + (c == '-' ? 1 : 0);
      while (k < text.size() && number_char(text[k]))
        ++k;
      char after = s.at(k);
      // A number must end where its value ends. In "12kg" the 12 gets no span and the next turn
      // colours kg as a String.
      if (k >= text.size() || blank(after) || after == '#' || after == ',' || after == ']' ||
          after == '}')
        s.span(s.i, k, SpanKind::Number);
      s.i = k;
    } else if (letter(c)) {
      size_t k = s.i;
      while (k < text.size() &&
             (letter(text[k]) || digit(text[k]) || text[k] == '_' || text[k] == '-'))
        ++k;
      auto w = text.substr(s.i, k - s.i);
      bool kw = w == "true" || w == "false" || w == "null" || w == "yes" || w == "no" ||
                w == "on" || w == "off";
      s.span(s.i, k, kw ? SpanKind::Keyword : SpanKind::String);
      s.i = k;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

Spans csv(std::string_view text) {
  Scanner s{text};
  auto next_comma = [&](size_t k) {
    size_t e = text.find(',', k);
    return e == std::string_view::npos ? text.size() : e;
  };
  while (!s.done()) {
    char c = text[s.i];
    if (c == ',') {
      s.span(s.i, s.i + 1, SpanKind::Punctuation);
      ++s.i;
    } else if (c == '"') {
      size_t k = s.i + 1;
      while (k < text.size()) {
        if (text[k] == '"') {
          // A doubled quote stands for one quote inside the field: in "a""b" k jumps from 2 to 4,
          // and the quote at 5 closes the field at 6.
          if (s.at(k + 1) == '"') {
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        ++k;
      }
      s.span(s.i, std::min(k, text.size()), SpanKind::String);
      s.i = std::min(k, text.size());
    } else if (c == '-' || digit(c)) {
      size_t k = s.i + (c == '-' ? 1 : 0);
      while (k < text.size() && number_char(text[k]))
        ++k;
      // Only a field that is a number to its end counts: in "12 apples,3" the index jumps from 12
      // to the comma, and 3 is coloured.
      if (k >= text.size() || text[k] == ',') {
        s.span(s.i, k, SpanKind::Number);
        s.i = k;
      } else {
        s.i = next_comma(k);
      }
    } else if (letter(c)) {
      size_t e = next_comma(s.i);
      size_t a = s.i, b = e;
      // A line ending or blanks after the last field must not hide a keyword, so "true \r\n" still
      // matches and the span covers just the word.
      while (b > a && (blank(text[b - 1]) || text[b - 1] == '\r' || text[b - 1] == '\n'))
        --b;
      auto w = text.substr(a, b - a);
      if (w == "true" || w == "false" || w == "null")
        s.span(a, b, SpanKind::Keyword);
      s.i = e;
    } else {
      ++s.i;
    }
  }
  return std::move(s.out);
}

} // namespace

// The cases are the raw values of SyntaxFormat, which the enum overload merely casts, so both must
// change together. HTML and XML share one scanner.
std::vector<SyntaxSpan> highlight_syntax(uint8_t format, std::string_view text) {
  switch (format) {
  case 0:
    return json(text);
  case 1:
  case 2:
    return markup(text);
  case 3:
    return css(text);
  case 4:
    return script(text);
  case 5:
    return markdown(text);
  case 6:
    return yaml(text);
  case 7:
    return csv(text);
  default:
    return {};
  }
}

} // namespace selvor::input
