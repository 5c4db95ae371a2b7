#pragma once

#include "domain/git/git_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Matching and ordering of the branch and stash picker's rows.
namespace selvor::git {

struct FuzzyMatch {
  std::int64_t score = 0;
  // Byte offsets of the matched characters, ascending.
  std::vector<std::size_t> positions;
  bool operator==(const FuzzyMatch &) const = default;
};

// Every white-space separated word of the query must match in order within the text; with
// `smart_case` a word holding an upper-case letter compares exactly.
std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view text,
                                      bool smart_case);

// Local branches, and the remote ones no local branch tracks: the current one first, then the
// undated, then the newest.
std::vector<BranchRef> visible_branches(const std::vector<BranchRef> &branches);

struct StashRow {
  StashEntry stash;
  // Offsets into "#<index>: <message>".
  std::vector<std::size_t> positions;
};
std::vector<StashRow> stash_rows(const std::vector<StashEntry> &stashes, std::string_view query);

} // namespace selvor::git
