/*
 * Decides which picker entries fit a typed query, how well, and which bytes to highlight. Texts
 * are cut into characters that remember their byte offsets, and picker_text_match walks them to
 * give a score and positions. Branches and stashes add their own filter or text on top of it, and
 * highlight_runs turns positions into coloured ranges. Completion candidates take a separate path,
 * a plain substring search.
 */
#include "shell/picker_match.h"

#include "domain/json/utf8.h"
#include "domain/text/unicode_case.h"

#include <algorithm>

namespace selvor::layout {
namespace {

struct Char {
  std::size_t at = 0;
  std::string text;
};

// Returns at least 1 for non-empty input, so a malformed byte still moves the loop in chars
// forward.
std::size_t char_length(std::string_view s) {
  if (s.empty())
    return 0;
  if (static_cast<unsigned char>(s[0]) < 0x80)
    return 1;
  return std::max<std::size_t>(utf8_sequence_length(s), 1);
}

std::vector<Char> chars(std::string_view text, bool lower) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::min(char_length(text.substr(i)), text.size() - i);
    std::string c(text.substr(i, n));
    // Lower-casing one character at a time keeps the folded and exact lists the same length, even
    // if a letter changes its byte count. An index found in one is therefore valid in the other,
    // and the offset is still that of the original text.
    out.push_back({i, lower ? unicode_lower(c) : c});
    i += n;
  }
  return out;
}

bool has_upper(std::string_view word) { return unicode_lower(word) != word; }

bool separator(const std::string &c) {
  return c == "/" || c == "-" || c == "_" || c == " " || c == "." || c == ":";
}

std::vector<std::string_view> words(std::string_view query) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < query.size()) {
    while (i < query.size() && space(query[i]))
      ++i;
    const std::size_t start = i;
    while (i < query.size() && !space(query[i]))
      ++i;
    if (i > start)
      out.push_back(query.substr(start, i - start));
  }
  return out;
}

} // namespace

// An empty or blank query matches with score 0 and no positions. Each word searches from the start
// of the text again, so words may match in any order and share characters. For "fb" in "foo-bar",
// f scores 10 plus 10 for the word start, and b scores 10 less 3 for the skipped characters: 27,
// at bytes 0 and 4.
std::optional<TextMatch> picker_text_match(std::string_view query, std::string_view text,
                                           bool smart_case) {
  TextMatch m;
  const std::vector<Char> exact = chars(text, false), folded = chars(text, true);
  for (std::string_view word : words(query)) {
    const bool case_sensitive = smart_case && has_upper(word);
    const std::vector<Char> &hay = case_sensitive ? exact : folded;
    const std::vector<Char> needle = chars(word, !case_sensitive);
    std::size_t at = 0;
    std::optional<std::size_t> last;
    for (const Char &c : needle) {
      // Takes the first occurrence, not the best one: b in "ab-b" matches index 1 and misses the
      // word-start bonus.
      while (at < hay.size() && hay[at].text != c.text)
        ++at;
      if (at == hay.size())
        return std::nullopt;
      // Runs of adjacent characters and word starts make the better match.
      m.score += 10;
      if (last && *last + 1 == at)
        m.score += 25;
      if (!last && (at == 0 || separator(exact[at - 1].text)))
        m.score += 10;
      if (last)
        m.score -= static_cast<std::int64_t>(at - *last - 1);
      m.positions.push_back(exact[at].at);
      // Stepping past the match stops one text character from serving two characters of the same
      // word.
      last = at++;
    }
  }
  return m;
}

std::optional<BranchMatch> branch_match(const git::BranchRef &branch, std::string_view query,
                                        BranchFilter filter) {
  if ((filter == BranchFilter::local && branch.is_remote) ||
      (filter == BranchFilter::remote && !branch.is_remote))
    return std::nullopt;
  auto m = picker_text_match(query, branch.name, true);
  if (!m)
    return std::nullopt;
  return BranchMatch{m->score, branch, std::move(m->positions)};
}

std::optional<StashMatch> stash_match(const git::StashEntry &stash, std::string_view query) {
  // The prefix is part of the searched text, so "#2" finds stash 2, and positions count from the #
  // sign.
  const std::string text = "#" + std::to_string(stash.index) + ": " + stash.message;
  auto m = picker_text_match(query, text, false);
  if (!m)
    return std::nullopt;
  return StashMatch{m->score, stash, std::move(m->positions)};
}

std::vector<HighlightRun>
highlight_runs(std::string_view label, const std::vector<std::size_t> &positions, gui::Hsla color) {
  std::vector<HighlightRun> out;
  for (std::size_t p : positions) {
    if (p >= label.size() || (static_cast<unsigned char>(label[p]) & 0xC0) == 0x80)
      continue;
    out.push_back({p, p + std::min(char_length(label.substr(p)), label.size() - p), color});
  }
  return out;
}

std::optional<CompletionCandidate> completion_candidate_match(CompletionCandidate candidate,
                                                              const std::set<std::string> &offered,
                                                              std::string_view word) {
  if (offered.contains(candidate.label))
    return std::nullopt;
  candidate.kind = 3;
  candidate.match.reset();
  if (word.empty())
    return candidate;
  // A label hit is tried first because it alone gives a range: "URL" in "baseUrl" gives 4 to 7. A
  // hit in the detail offers the candidate without one.
  const std::string w = unicode_lower(word);
  if (const auto at = unicode_lower(candidate.label).find(w); at != std::string::npos) {
    candidate.match = std::make_pair(at, at + w.size());
    return candidate;
  }
  if (unicode_lower(candidate.detail).find(w) != std::string::npos)
    return candidate;
  return std::nullopt;
}

} // namespace selvor::layout
