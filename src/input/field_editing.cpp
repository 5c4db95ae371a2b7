/*
 * Finds word boundaries for caret movement, recognises a curl command line and parses a whole
 * number typed in a settings field. The functions keep no state and do not call one another; the
 * two word searches share the whitespace and word tests below and step by character boundary.
 */
#include "input/field_editing.h"

#include "domain/text/ascii.h"
#include "input/text_boundaries.h"

namespace selvor::input {
namespace {

bool is_space(char32_t c) { return char_class(c) == CharClass::Whitespace; }
bool is_word(char32_t c) { return char_class(c) == CharClass::Word; }

} // namespace

// In "foo  bar" with pos 5 the blanks are skipped back to 3, then the run "foo" back to 0.
size_t word_left_of(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  while (pos > 0 && is_space(char_at(text, prev_char_boundary(text, pos)).first))
    pos = prev_char_boundary(text, pos);
  if (pos == 0)
    return 0;
  bool w = is_word(char_at(text, prev_char_boundary(text, pos)).first);
  while (pos > 0) {
    char32_t c = char_at(text, prev_char_boundary(text, pos)).first;
    if (is_space(c) || is_word(c) != w)
      break;
    pos = prev_char_boundary(text, pos);
  }
  return pos;
}

size_t word_right_of(std::string_view text, size_t pos) {
  pos = clamp_floor(text, pos);
  while (pos < text.size() && is_space(char_at(text, pos).first))
    pos = next_char_boundary(text, pos);
  if (pos >= text.size())
    return text.size();
  bool w = is_word(char_at(text, pos).first);
  while (pos < text.size()) {
    char32_t c = char_at(text, pos).first;
    if (is_space(c) || is_word(c) != w)
      break;
    pos = next_char_boundary(text, pos);
  }
  return pos;
}

bool is_curl_command(std::string_view text) {
  // A line continuation before the first word is blank space too.
  size_t i = 0;
  while (i < text.size()) {
    // For a backslash before CRLF this skips the backslash and the CR; the LF goes in the next
    // turn as a plain blank.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r'))
      i += 2;
    else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')
      ++i;
    else
      break;
  }
  // Blank text leaves i at the end, where substr still gives an empty word, so the answer is
  // false.
  size_t end = text.find_first_of(" \t\r\n", i);
  std::string_view word = text.substr(i, end == std::string_view::npos ? text.size() - i : end - i);
  if (size_t slash = word.rfind('/'); slash != std::string_view::npos)
    word = word.substr(slash + 1);
  return word == "curl";
}

std::expected<std::optional<uint64_t>, selvor::Error> parse_setting_number(std::string_view text,
                                                                           uint64_t max) {
  text = trim_ascii(text);
  if (text.empty())
    return std::optional<uint64_t>{};
  std::string_view digits = text;
  if (digits.front() == '+')
    digits.remove_prefix(1);
  if (digits.empty())
    return std::unexpected(std::string("Enter a whole number."));
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return std::unexpected(std::string("Enter a whole number."));
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying so that v cannot wrap: with max 255 and v 25, digit 5 passes (25 >
    // 25 is false) and digit 6 fails (25 > 24). The subtraction needs max to be no smaller than
    // the digit.
    if (v > (max - d) / 10)
      return std::unexpected("Enter a number no greater than " + std::to_string(max) + ".");
    v = v * 10 + d;
  }
  return std::optional<uint64_t>{v};
}

} // namespace selvor::input
