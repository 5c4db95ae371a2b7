#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// A byte range of a text, end exclusive.
struct TextMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TextMatch &) const = default;
};

struct MatchOptions {
  bool case_sensitive = false;
  bool whole_word = false;
  bool operator==(const MatchOptions &) const = default;
};

// Non-overlapping matches, left to right. Case-insensitive folds ASCII letters only; a whole
// word has no letter, digit or "_" next to it.
std::vector<TextMatch> find_text_matches(std::string_view text, std::string_view query,
                                         MatchOptions options);
// The matches that start in [from, to), scanning from `from`, which must not lie inside an
// earlier match; the last may run past `to`. Ranges that follow one another, each starting
// at the end of the one before (or of its last match, when that runs past it), find what one
// whole search finds, so a large text can be searched in pieces.
std::vector<TextMatch> find_text_matches(std::string_view text, std::string_view query,
                                         MatchOptions options, std::size_t from, std::size_t to);

// The largest character boundary at or before `offset` (at most the text's size).
std::size_t floor_char_boundary(std::string_view text, std::size_t offset);

// The match equal to the selection (ends moved back to character boundaries); none otherwise.
std::optional<std::size_t>
current_match_index(const std::vector<TextMatch> &matches,
                    std::optional<std::pair<std::size_t, std::size_t>> selection,
                    std::string_view text);

// The match a search step goes to from the selection, wrapping at either end; none without
// matches.
std::optional<std::size_t>
step_match_index(const std::vector<TextMatch> &matches,
                 std::optional<std::pair<std::size_t, std::size_t>> selection,
                 std::string_view text, bool backwards);

} // namespace selvor
