/*
 * Finds which parts of a line changed when another line replaced it. Both lines are cut into
 * tokens, a longest common subsequence over the token texts marks what they share, and the
 * remaining tokens become byte ranges on each side. Size limits are checked before the table is
 * built, because its size is the product of the two token counts.
 */
#include "domain/git/word_diff.h"

#include "domain/text/blank.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace selvor::git {
namespace {

constexpr std::size_t max_line_bytes = 600;
// Bounds the table at 161 by 161 entries and keeps every count well within the uint16_t cells.
constexpr std::size_t max_tokens = 160;

enum class CharClass : std::uint8_t { word, space, other };

CharClass classify(UChar32 c) {
  // U8_NEXT reports malformed UTF-8 as a negative code, which must not reach the property lookups.
  if (c < 0)
    return CharClass::other;
  if (is_unicode_white_space(static_cast<char32_t>(c)))
    return CharClass::space;
  if (c == '_' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
    return CharClass::word;
  // Digits are not alphabetic in Unicode, so they are admitted here; "x1" stays one token.
  const auto type = u_charType(c);
  if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER)
    return CharClass::word;
  return CharClass::other;
}

// The class of the character at `at` and the offset after it.
std::pair<CharClass, std::size_t> next_char(std::string_view line, std::size_t at) {
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t *>(line.data()), i,
          static_cast<std::int32_t>(line.size()), c);
  return {classify(c), static_cast<std::size_t>(i)};
}

// `common` runs parallel to `tokens`. Changed tokens that touch are joined: [0,3) and [3,4) become
// [0,4), while a shared token between them keeps two ranges.
std::vector<ByteRange> changed_runs(const std::vector<ByteRange> &tokens,
                                    const std::vector<bool> &common) {

  std::vector<ByteRange> out;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (common[t])
      continue;
    if (!out.empty() && out.back().end == tokens[t].start)
      out.back().end = tokens[t].end;
    else
      out.push_back(tokens[t]);
  }
  return out;
}

} // namespace

std::vector<ByteRange> word_diff_tokens(std::string_view line) {
  std::vector<ByteRange> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto [kind, after] = next_char(line, at);
    std::size_t end = after;
    // Only words and white space grow into runs. "x1 += y" gives "x1", " ", "+", "=", " ", "y".
    if (kind != CharClass::other) {
      while (end < line.size()) {
        const auto [next_kind, next_after] = next_char(line, end);
        if (next_kind != kind)
          break;
        end = next_after;
      }
    }
    tokens.push_back({at, end});
    at = end;
  }
  return tokens;
}

std::optional<WordDiff> word_diff(std::string_view old_line, std::string_view new_line) {
  if (old_line.size() == new_line.size()) {
    if (old_line == new_line || old_line.size() > max_line_bytes)
      return std::nullopt;
  } else if (old_line.size() > max_line_bytes || new_line.size() > max_line_bytes) {
    return std::nullopt;
  }
  const auto old_tokens = word_diff_tokens(old_line);
  const auto new_tokens = word_diff_tokens(new_line);
  const std::size_t n_old = old_tokens.size(), n_new = new_tokens.size();
  if (n_old == 0 || n_new == 0 || n_old > max_tokens || n_new > max_tokens)
    return std::nullopt;
  const auto text = [](std::string_view line, ByteRange r) {
    return line.substr(r.start, r.end - r.start);
  };
  const std::size_t width = n_new + 1;
  std::vector<std::uint16_t> table((n_old + 1) * width, 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t & {
    return table[(i * width) + j];
  };
  // Cell (i, j) is the longest common subsequence of the tokens from i and from j on. Filling from
  // the end has the needed cells ready, and the extra zero row and column serve as the border.
  for (std::size_t i = n_old; i-- > 0;)
    for (std::size_t j = n_new; j-- > 0;)
      at(i, j) = text(old_line, old_tokens[i]) == text(new_line, new_tokens[j])
                     ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                     : std::max(at(i + 1, j), at(i, j + 1));
  // A single shared space is enough to pass this test.
  if (at(0, 0) == 0)
    return std::nullopt;
  std::vector<bool> old_common(n_old, false), new_common(n_new, false);
  // From "a b" to "a c b", "a" and the space match, then "c" and the second space are skipped on
  // the new side, then "b" matches: the new range is [2,4) and the old side has none. Tokens never
  // reached stay marked as changed.
  for (std::size_t i = 0, j = 0; i < n_old && j < n_new;) {
    if (text(old_line, old_tokens[i]) == text(new_line, new_tokens[j])) {
      old_common[i++] = true;
      new_common[j++] = true;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return WordDiff{changed_runs(old_tokens, old_common), changed_runs(new_tokens, new_common)};
}

} // namespace selvor::git
