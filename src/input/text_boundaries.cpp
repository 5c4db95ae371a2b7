/*
 * Finds character, grapheme, word and line positions in UTF-8 text, all as byte offsets. Positions
 * from outside are first clamped to the text and to the start of a character, and the other steps
 * build on that. Grapheme questions go to ICU through one iterator per thread over a small window,
 * and fall back on whole characters when ICU gives no answer. Word movement compares character
 * classes and then rounds to grapheme boundaries; lines are split at '\n' alone.
 */
#include "input/text_boundaries.h"

#include "gui/text/utf.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace selvor::input {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One grapheme break iterator per thread, pointed at the text for each question; the UTF-8
// text is read in place, so a question about a huge text costs only the cluster's bytes.
struct GraphemeIterator {
  // Null when ICU could not open it; `with` then returns false and its callers keep the answer
  // they had set beforehand.
  UBreakIterator *it = nullptr;
  GraphemeIterator() {
    UErrorCode status = U_ZERO_ERROR;
    it = ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status);
    if (U_FAILURE(status))
      it = nullptr;
  }
  ~GraphemeIterator() {
    if (it)
      ubrk_close(it);
  }
  // Runs `fn(iterator)` with the iterator set on `text`; false when ICU failed.
  template <class F> bool with(std::string_view text, F fn) {
    if (!it)
      return false;
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
      return false;
    // The iterator still refers to `text` after this call returns, so it must be used only inside
    // `fn`.
    ubrk_setUText(it, &ut, &status);
    bool ok = U_SUCCESS(status);
    if (ok)
      fn(it);
    utext_close(&ut);
    return ok;
  }
};

GraphemeIterator &graphemes() {
  // A break iterator carries its text and position, so threads cannot share one; per thread it
  // needs no lock.
  thread_local GraphemeIterator g;
  return g;
}

// Grapheme questions look at a window around the position so that the iterator never walks
// a long text from its start; clusters longer than the margin are split, which no real
// text reaches.
constexpr size_t window_margin = 256;

struct Window {
  std::string_view view;
  // Offset of the view in the whole text: subtracted before asking the iterator and added to its
  // answer.
  size_t base = 0;
};

Window window_around(std::string_view text, size_t pos) {
  size_t a = pos > window_margin ? pos - window_margin : 0;
  size_t b = std::min(text.size(), pos + window_margin);
  // Start the window at a line start or character boundary.
  while (a > 0 && is_continuation(static_cast<unsigned char>(text[a])))
    --a;
  size_t nl = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  // There is a grapheme boundary after a line break, so nothing before it is needed. The last test
  // keeps the start from passing `pos`.
  if (nl != std::string_view::npos && nl + 1 > a && nl + 1 <= pos)
    a = nl + 1;
  while (b < text.size() && is_continuation(static_cast<unsigned char>(text[b])))
    ++b;
  return {text.substr(a, b - a), a};
}

bool is_word_char(char32_t c) {
  if (c == '_')
    return true;
  // Setting bit 0x20 folds ASCII capitals onto small letters, which saves the property lookups for
  // plain text.
  if (c < 128)
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

CharClass char_class(char32_t c) {
  // The range 9 to 13 includes '\n', so word functions that must stop at a line test for it
  // themselves.
  if (c == ' ' || (c >= 9 && c <= 13) ||
      (c >= 128 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)))
    return CharClass::Whitespace;
  return is_word_char(c) ? CharClass::Word : CharClass::Punctuation;
}

size_t clamp_floor(std::string_view text, size_t pos) {
  return gui::floor_char_boundary(text, std::min(pos, text.size()));
}

// Length 0 is returned only at the end of the text. A stray, cut off or broken sequence gives
// U+FFFD with length 1, so a loop that adds the length moves on over malformed bytes too.
std::pair<char32_t, size_t> char_at(std::string_view text, size_t pos) {
  if (pos >= text.size())
    return {0, 0};
  auto b0 = static_cast<unsigned char>(text[pos]);
  size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (pos + len > text.size())
    return {0xFFFD, 1};
  if (len == 1)
    return {b0 < 0x80 ? b0 : 0xFFFD, 1};
  // The mask strips the length bits of the first byte. For C3 A9 it is 0x1F, leaving 3; shifted by
  // 6 and joined with 0x29 that makes U+00E9.
  char32_t c = b0 & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b))
      return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, len};
}

size_t prev_char_boundary(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos == 0)
    return 0;
  return gui::floor_char_boundary(text, pos - 1);
}

size_t next_char_boundary(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos >= text.size())
    return text.size();
  return pos + std::max<size_t>(1, char_at(text, pos).second);
}

size_t next_grapheme_boundary(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos >= text.size())
    return text.size();
  Window w = window_around(text, pos);
  // The answer if ICU fails or finds no boundary: one character on.
  size_t result = next_char_boundary(text, pos);
  graphemes().with(w.view, [&](UBreakIterator *it) {
    int32_t n = ubrk_following(it, static_cast<int32_t>(pos - w.base));
    if (n != UBRK_DONE)
      result = w.base + static_cast<size_t>(n);
  });
  return std::max(result, next_char_boundary(text, pos));
}

size_t prev_grapheme_boundary(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos == 0)
    return 0;
  Window w = window_around(text, pos);
  size_t result = prev_char_boundary(text, pos);
  graphemes().with(w.view, [&](UBreakIterator *it) {
    int32_t n = ubrk_preceding(it, static_cast<int32_t>(pos - w.base));
    if (n != UBRK_DONE)
      result = w.base + static_cast<size_t>(n);
  });
  return result;
}

bool is_grapheme_boundary(std::string_view text, size_t pos) {
  // Both ends count as boundaries, and so does each position beyond the text.
  if (pos == 0 || pos >= text.size())
    return true;
  if (gui::floor_char_boundary(text, pos) != pos)
    return false;
  Window w = window_around(text, pos);
  bool result = true;
  graphemes().with(w.view, [&](UBreakIterator *it) {
    result = ubrk_isBoundary(it, static_cast<int32_t>(pos - w.base)) != 0;
  });
  return result;
}

size_t floor_grapheme_boundary(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  return is_grapheme_boundary(text, pos) ? pos : prev_grapheme_boundary(text, pos);
}

size_t next_word_end(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos >= text.size())
    return text.size();
  auto [c, len] = char_at(text, pos);
  size_t q = pos + len;
  if (c == '\n')
    return q;
  while (q < text.size()) {
    auto [d, dlen] = char_at(text, q);
    // The class may change only when leaving whitespace, so blanks are crossed together with the
    // word behind them. In "foo  bar" the steps from 0 are 3 and then 8.
    if (char_class(d) != char_class(c) && char_class(c) != CharClass::Whitespace)
      break;
    if (d == '\n')
      break;
    q += dlen;
    c = d;
  }
  // A combining mark can have another class than its base letter, so the loop may stop inside a
  // grapheme.
  if (!is_grapheme_boundary(text, q))
    q = next_grapheme_boundary(text, q);
  return q;
}

size_t prev_word_start(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  if (pos == 0)
    return 0;
  // Mirrors next_word_end: blanks before the position are crossed first, so "foo bar  " goes from
  // 9 to 4. A line break directly before the position is a step of its own.
  size_t q = prev_char_boundary(text, pos);
  char32_t c = char_at(text, q).first;
  if (c == '\n')
    return q;
  while (q > 0) {
    size_t p = prev_char_boundary(text, q);
    char32_t d = char_at(text, p).first;
    if (char_class(d) != char_class(c) && char_class(c) != CharClass::Whitespace)
      break;
    if (d == '\n')
      break;
    q = p;
    c = d;
  }
  return floor_grapheme_boundary(text, q);
}

std::pair<size_t, size_t> word_range_at(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  char32_t c = 0;
  // At a line's end the character before the position decides, so position 7 in "foo bar" gives 4
  // to 7. On an empty line the range is empty.
  if (pos < text.size() && char_at(text, pos).first != '\n') {
    c = char_at(text, pos).first;
  } else {
    if (pos == 0)
      return {pos, pos};
    c = char_at(text, prev_char_boundary(text, pos)).first;
    if (c == '\n')
      return {pos, pos};
  }
  CharClass k = char_class(c);
  size_t a = pos;
  while (a > 0) {
    size_t p = prev_char_boundary(text, a);
    char32_t d = char_at(text, p).first;
    if (d == '\n' || char_class(d) != k)
      break;
    a = p;
  }
  size_t b = pos;
  while (b < text.size()) {
    auto [d, len] = char_at(text, b);
    if (d == '\n' || char_class(d) != k)
      break;
    b += len;
  }
  a = floor_grapheme_boundary(text, a);
  if (!is_grapheme_boundary(text, b))
    b = next_grapheme_boundary(text, b);
  return {a, b};
}

size_t line_start_of(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  // At 0 the subtraction below would wrap around.
  if (pos == 0)
    return 0;
  size_t nl = text.rfind('\n', pos - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

size_t line_end_of(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  size_t nl = text.find('\n', pos);
  return nl == std::string_view::npos ? text.size() : nl;
}

std::pair<size_t, size_t> line_range_for(std::string_view text, size_t start, size_t end) {
  start = clamp_floor(text, start);
  end = std::max(start, clamp_floor(text, end));
  size_t ls = line_start_of(text, start);
  // A selection that ends just after a line break does not take in the next line. In "ab\ncd\n"
  // the range 0 to 3 is cut to 2 and gives 0 to 3, not 0 to 6.
  if (end > start && (end == 0 || text[end - 1] == '\n'))
    end -= 1;
  size_t nl = text.find('\n', std::max(end, ls));
  size_t le = nl == std::string_view::npos ? text.size() : nl + 1;
  return {ls, le};
}

std::vector<size_t> line_starts_in(std::string_view text, size_t start, size_t end) {
  auto [ls, le] = line_range_for(text, start, end);
  std::vector<size_t> out{ls};
  for (size_t o = text.find('\n', ls); o != std::string_view::npos && o < le;
       o = text.find('\n', o + 1))
    if (o + 1 < le)
      out.push_back(o + 1);
  return out;
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  // Counts the bytes that begin a character, so graphemes of several characters count more than
  // once.
  for (char ch : text)
    if (!is_continuation(static_cast<unsigned char>(ch)))
      ++n;
  return n;
}

size_t column_at(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  size_t ls = line_start_of(text, pos);
  return char_count(text.substr(ls, pos - ls));
}

std::pair<size_t, size_t> line_indent_at(std::string_view text, size_t pos) {
  // The indent is measured from the line's start in bytes, however far along the line `pos`
  // stands.
  size_t ls = line_start_of(text, pos);
  size_t n = 0;
  while (ls + n < text.size() && (text[ls + n] == ' ' || text[ls + n] == '\t'))
    ++n;
  return {ls, n};
}

size_t utf16_to_byte(std::string_view text, size_t unit) {
  size_t byte = gui::utf16_to_utf8_offset(text, unit);
  // Between the halves of a surrogate pair: the end of that character.
  if (byte < text.size() && gui::utf8_to_utf16_offset(text, byte) < unit)
    byte = next_char_boundary(text, byte);
  return byte;
}

// Each end is rounded by itself, so a start inside a surrogate pair also moves to the end of that
// character.
std::pair<size_t, size_t> utf16_range_to_bytes(std::string_view text, size_t a, size_t b) {
  return {utf16_to_byte(text, a), utf16_to_byte(text, b)};
}

} // namespace selvor::input
