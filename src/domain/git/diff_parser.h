#pragma once

#include "domain/git/conflict_blocks.h"
#include "domain/git/word_diff.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::git {

enum class LineKind : std::uint8_t { context, add, remove };

struct DiffLine {
  std::optional<std::uint64_t> old_no;
  std::optional<std::uint64_t> new_no;
  // Without its leading marker and its line ending.
  std::string text;
  LineKind kind = LineKind::context;
  bool operator==(const DiffLine &) const = default;
};

struct DiffHunk {
  // The "@@ ... @@" line as git printed it, section heading included.
  std::string header;
  std::vector<DiffLine> lines;
  bool operator==(const DiffHunk &) const = default;
};

// (hunk index, line index).
using LineKey = std::pair<std::size_t, std::size_t>;

struct DiffFile {
  std::string path;
  // Never holds a hunk without lines.
  std::vector<DiffHunk> hunks;
  // Read from the work tree for a conflicted file.
  std::vector<ConflictBlock> conflicts;
  // The lines git followed with "\ No newline at end of file".
  std::set<LineKey> no_newline;
  std::map<LineKey, std::vector<ByteRange>> word_diffs;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  // Hunk lines read but not kept because of the line limit.
  std::uint64_t omitted = 0;
  bool binary = false;
  // Left out once the reader's line budget was used up.
  bool not_loaded = false;
  bool operator==(const DiffFile &) const = default;
};

constexpr std::uint64_t no_line_limit = std::numeric_limits<std::uint64_t>::max();

struct DiffSection {
  std::string path;
  std::string_view text;
};

// One section per "diff --git " line, in text order; sections without a path are dropped.
std::vector<DiffSection> split_diff_by_file(std::string_view diff);

// At most `limit` lines of the whole file are kept; the rest are only counted.
DiffFile parse_diff_file(std::string path, std::string_view section, std::uint64_t limit);

// The same, one line at a time, so that a diff never has to be held whole.
class DiffFileParser {
public:
  DiffFileParser(std::string path, std::uint64_t limit);
  // Without its line ending.
  void line(std::string_view line);
  // The next hunk line's text would still be kept; past the limit a line's marker is enough.
  bool keeps_text() const { return stored_ < limit_; }
  DiffFile finish() &&;

private:
  DiffFile file_;
  std::optional<DiffHunk> hunk_;
  std::uint64_t limit_ = 0, stored_ = 0, seen_ = 0, old_at_ = 0, new_at_ = 0;
  bool last_stored_ = false;
};

// The file a section's header lines name ("+++ b/", else "--- a/", else "diff --git").
std::optional<std::string> diff_header_path(std::string_view header);

// The number before the first "," of a range such as "12,4" or "+3".
std::optional<std::uint64_t> parse_first_number(std::string_view text);

// The white-space separated fields of a hunk header between its "@@" marks.
std::vector<std::string_view> hunk_header_fields(std::string_view header);
// The old and new starts of a hunk header, 1 where a range cannot be read.
std::pair<std::uint64_t, std::uint64_t> hunk_header_starts(std::string_view header);

// Calls `line` for each line of `text` with its ending (LF or CR LF) removed; a last line
// without LF counts.
template <class F> void for_each_line(std::string_view text, F &&line) {
  std::size_t at = 0;
  while (at < text.size()) {
    auto lf = text.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view l = text.substr(at, end - at);
    if (l.ends_with('\r'))
      l.remove_suffix(1);
    line(l, at);
    at = lf == std::string_view::npos ? text.size() : lf + 1;
  }
}

} // namespace selvor::git
