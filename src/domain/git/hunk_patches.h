#pragma once

#include "domain/git/diff_parser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::git {

// Line numbers [start, end); empty when start == end.
struct LineRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool empty() const { return start == end; }
  bool operator==(const LineRange &) const = default;
};

// (hunk index, line index) of the selected lines.
using LineSelection = std::set<LineKey>;

enum class PatchDirection : std::uint8_t { stage, unstage };

// The old-side and new-side lines that the hunk's changes cover; a side without changes is
// the empty range where they would go.
std::pair<LineRange, LineRange> hunk_span(const DiffHunk &hunk);
// "12,4" after a range's sign: (start, count), each 1 when missing or unreadable.
std::pair<std::uint64_t, std::uint64_t> parse_range(std::string_view text);

// The patch of one whole hunk; none for a binary file, an empty hunk, or the last hunk of a
// file cut by the line limit.
std::optional<std::string> hunk_patch(const DiffFile &file, std::size_t hunk);

// A patch of only the selected changed lines; none when the selection changes nothing.
// Staging applies it to the index, unstaging applies it to the index reversed.
std::optional<std::string> build_partial_patch(const DiffFile &file, const LineSelection &selection,
                                               PatchDirection direction);

// One patch per hunk of [first_hunk, end_hunk) that the selected line range touches, the
// last hunk's first so that each applies before the lines above it move.
std::vector<std::string> stage_hunk_patches(const DiffFile &file, std::size_t first_hunk,
                                            std::size_t end_hunk, LineRange selected,
                                            const LineSelection &selection);
std::vector<std::string> unstage_hunk_patches(const DiffFile &file, std::size_t first_hunk,
                                              std::size_t end_hunk, LineRange selected,
                                              const LineSelection &selection);

// One changed file of a commit, from "git show --name-status" lines.
struct ChangedFileEntry {
  char status = 0;
  std::string path;
  std::optional<std::string> old_path;
  bool operator==(const ChangedFileEntry &) const = default;
};

std::vector<ChangedFileEntry> parse_name_status_lines(std::string_view output);

} // namespace selvor::git
