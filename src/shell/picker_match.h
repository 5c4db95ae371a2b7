#pragma once

#include "domain/git/git_lines.h"
#include "gui/geometry/color.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::layout {

// How well a query matched a text (higher is better) and the bytes it matched.
struct TextMatch {
  std::int64_t score = 0;
  std::vector<std::size_t> positions;
};

// Every whitespace-separated word of `query` must occur in `text` in order (a subsequence).
// With `smart_case` a word holding an upper-case letter is compared exactly; other words
// ignore case.
std::optional<TextMatch> picker_text_match(std::string_view query, std::string_view text,
                                           bool smart_case);

enum class BranchFilter : std::uint8_t { all, local, remote };

struct BranchMatch {
  std::int64_t score = 0;
  git::BranchRef branch;
  std::vector<std::size_t> positions;
};

struct StashMatch {
  std::int64_t score = 0;
  git::StashEntry stash;
  // Bytes of "#<index>: <message>".
  std::vector<std::size_t> positions;
};

std::optional<BranchMatch> branch_match(const git::BranchRef &branch, std::string_view query,
                                        BranchFilter filter);
std::optional<StashMatch> stash_match(const git::StashEntry &stash, std::string_view query);

struct HighlightRun {
  std::size_t start = 0;
  std::size_t end = 0;
  gui::Hsla color;
};

// One run per matched character; positions inside a character or past the label are skipped.
std::vector<HighlightRun>
highlight_runs(std::string_view label, const std::vector<std::size_t> &positions, gui::Hsla color);

struct CompletionCandidate {
  std::string label;
  std::string detail;
  std::uint8_t kind = 0;
  // Bytes of the lower-cased label that matched the word.
  std::optional<std::pair<std::size_t, std::size_t>> match;
};

// The candidate offered for `word` (kind 3), or none when it was offered already or neither
// its label nor its detail holds the word.
std::optional<CompletionCandidate> completion_candidate_match(CompletionCandidate candidate,
                                                              const std::set<std::string> &offered,
                                                              std::string_view word);

} // namespace selvor::layout
