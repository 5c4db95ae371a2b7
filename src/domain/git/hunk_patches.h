#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::git {

// "\ No newline at end of file" is a marker that belongs to the line before it.
enum class DiffLineKind : std::uint8_t { context, added, removed, marker };

struct DiffLine {
  DiffLineKind kind = DiffLineKind::context;
  // Without its leading " ", "+" or "-".
  std::string text;
  std::optional<std::uint32_t> old_line;
  std::optional<std::uint32_t> new_line;
};

struct DiffHunk {
  // "@@ -a,b +c,d @@ ..."
  std::string header;
  std::vector<DiffLine> lines;
};

struct DiffFile {
  // The lines before the first hunk ("diff --git a/...", "new file mode ...", "--- ", "+++ "),
  // each ending in "\n".
  std::string header;
  std::vector<DiffHunk> hunks;
};

// Line numbers [start, end); empty when start == end.
struct LineRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool empty() const { return start == end; }
  bool operator==(const LineRange &) const = default;
};

// (hunk index, line index) of the selected lines.
using LineSelection = std::set<std::pair<std::size_t, std::size_t>>;

enum class PatchDirection : std::uint8_t { stage, unstage };

// The old-side and new-side lines that the hunk's changes cover.
std::pair<LineRange, LineRange> hunk_line_ranges(const DiffHunk &hunk);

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
