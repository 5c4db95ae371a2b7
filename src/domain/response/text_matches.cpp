/*
 * Finds a query in UTF-8 text and moves between the matches found. The search jumps between places
 * where the query's first byte occurs, compares the whole query there, and then applies the
 * whole-word test. Offsets are bytes throughout, and matches come out sorted and without overlaps.
 * The two index functions rely on that order for their binary searches, and both first move the
 * selection's ends back to character boundaries.
 */
#include "domain/response/text_matches.h"
#include "domain/text/ascii.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace selvor {

namespace {

bool is_word_code_point(UChar32 c) {
  // Any numeric type counts, not just decimal digits, so a superscript two next to a match also
  // makes it part of a longer word.
  return c == '_' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool word_before(std::string_view text, std::size_t at) {
  if (at == 0)
    return false;
  const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  // Steps back over one whole code point ending at `at`. An ill-formed sequence gives a negative
  // value, which counts as no word character.
  U8_PREV(s, 0, i, c);
  return c >= 0 && is_word_code_point(c);
}

bool word_after(std::string_view text, std::size_t at) {
  if (at >= text.size())
    return false;
  const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(s, i, static_cast<std::int32_t>(text.size()), c);
  return c >= 0 && is_word_code_point(c);
}

bool equal_at(std::string_view text, std::size_t at, std::string_view q, bool case_sensitive) {
  // The caller must make sure that the query fits at `at`; neither branch checks the text's end.
  if (case_sensitive)
    return std::memcmp(text.data() + at, q.data(), q.size()) == 0;
  for (std::size_t k = 0; k < q.size(); ++k)
    if (ascii_lower(text[at + k]) != ascii_lower(q[k]))
      return false;
  return true;
}

// The next position whose first byte can start the query. A letter is looked for in both
// cases, and each case's next place is kept between calls: looking for the rarer case again
// from every candidate would rescan the rest of the text each time.
class Candidates {
public:
  Candidates(std::string_view text, char first, bool case_sensitive) : text_(text) {
    const char lower = ascii_lower(first);
    // A case-sensitive search or a first byte that is no ASCII letter needs one form only; equal
    // `a_` and `b_` make next() skip the second search.
    if (case_sensitive || lower < 'a' || lower > 'z') {
      a_ = first;
      b_ = first;
    } else {
      a_ = lower;
      b_ = static_cast<char>(lower - 'a' + 'A');
    }
  }
  // Calls must pass positions that never go down, because a remembered place at or after `from` is
  // reused without looking for an earlier one.
  std::size_t next(std::size_t from) {
    // npos is final: once a case has run out, the rest of the text is not scanned for it again.
    if (next_a_ == unknown || (next_a_ != std::string_view::npos && next_a_ < from))
      next_a_ = text_.find(a_, from);
    if (a_ == b_)
      return next_a_;
    if (next_b_ == unknown || (next_b_ != std::string_view::npos && next_b_ < from))
      next_b_ = text_.find(b_, from);
    return std::min(next_a_, next_b_);
  }

private:
  // Differs from npos so that "not searched yet" and "no more found" stay apart.
  static constexpr std::size_t unknown = std::string_view::npos - 1;
  std::string_view text_;
  char a_, b_;
  std::size_t next_a_ = unknown, next_b_ = unknown;
};

std::size_t next_char(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    ++at;
  return at;
}

} // namespace

std::vector<TextMatch> find_text_matches(std::string_view text, std::string_view query,
                                         MatchOptions options) {
  return find_text_matches(text, query, options, 0, text.size());
}

std::vector<TextMatch> find_text_matches(std::string_view text, std::string_view query,
                                         MatchOptions options, std::size_t from, std::size_t to) {
  std::vector<TextMatch> out;
  if (text.empty() || query.empty() || query.size() > text.size() || from >= to)
    return out;
  // The last start: the query must fit, and the range ends there.
  const std::size_t last = std::min(text.size() - query.size(), to - 1);
  // The view ends at the last possible start, so the search for a first byte does not run on
  // through text where no match may begin.
  Candidates candidates(text.substr(0, last + 1), query.front(), options.case_sensitive);
  std::size_t at = from;
  while (at <= last) {
    at = candidates.next(at);
    if (at == std::string_view::npos || at > last)
      break;
    if (!equal_at(text, at, query, options.case_sensitive)) {
      ++at;
      continue;
    }
    if (options.whole_word && (word_before(text, at) || word_after(text, at + query.size()))) {
      // The match was rejected by its neighbours only, so the search resumes one character later
      // and may find an overlapping one.
      at = next_char(text, at);
      continue;
    }
    out.push_back({at, at + query.size()});
    // Continuing behind the match keeps results from overlapping: "aa" in "aaaa" gives 0-2 and
    // 2-4, not 1-3.
    at += query.size();
  }
  return out;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  // An offset at the text's end is already a boundary, and the size test keeps it from being read.
  while (offset > 0 && offset < text.size() &&
         (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
    --offset;
  return offset;
}

std::optional<std::size_t>
current_match_index(const std::vector<TextMatch> &matches,
                    std::optional<std::pair<std::size_t, std::size_t>> selection,
                    std::string_view text) {
  if (!selection)
    return std::nullopt;
  // The selection may have been made in either direction, so its ends are put in order first.
  const std::size_t a = floor_char_boundary(text, std::min(selection->first, selection->second));
  const std::size_t b = floor_char_boundary(text, std::max(selection->first, selection->second));
  auto it = std::lower_bound(matches.begin(), matches.end(), a,
                             [](const TextMatch &m, std::size_t v) { return m.start < v; });
  if (it != matches.end() && it->start == a && it->end == b)
    return static_cast<std::size_t>(it - matches.begin());
  return std::nullopt;
}

std::optional<std::size_t>
step_match_index(const std::vector<TextMatch> &matches,
                 std::optional<std::pair<std::size_t, std::size_t>> selection,
                 std::string_view text, bool backwards) {
  if (matches.empty())
    return std::nullopt;
  // An empty selection counts as none: a forward step then starts at the top of the text, a
  // backward step at its end.
  const bool has = selection && selection->first != selection->second;
  if (!backwards) {
    const std::size_t from =
        has ? floor_char_boundary(text, std::max(selection->first, selection->second)) : 0;
    auto it = std::lower_bound(matches.begin(), matches.end(), from,
                               [](const TextMatch &m, std::size_t v) { return m.start < v; });
    // No match starts at or after the selection, so the step wraps to the first. With matches 0-2
    // and 5-7 and the second selected, `from` is 7 and the result is 0.
    return it == matches.end() ? 0 : static_cast<std::size_t>(it - matches.begin());
  }
  const std::size_t from =
      has ? floor_char_boundary(text, std::min(selection->first, selection->second)) : text.size();
  // The last match whose end is at or before `from`.
  auto it = std::upper_bound(matches.begin(), matches.end(), from,
                             [](std::size_t v, const TextMatch &m) { return v < m.end; });
  return it == matches.begin() ? matches.size() - 1
                               : static_cast<std::size_t>(it - matches.begin()) - 1;
}

} // namespace selvor
