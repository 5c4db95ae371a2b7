#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::git {

// Bytes [start, end) of a line's UTF-8 text.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteRange &) const = default;
};

struct WordDiff {
  std::vector<ByteRange> old_ranges;
  std::vector<ByteRange> new_ranges;
  bool operator==(const WordDiff &) const = default;
};

// Words, white-space runs and single other characters; together they tile the line.
std::vector<ByteRange> word_diff_tokens(std::string_view line);

// The changed runs of a removed line and the added line that replaced it; none for equal lines,
// lines with nothing in common, and lines too long to compare cheaply.
std::optional<WordDiff> word_diff(std::string_view old_line, std::string_view new_line);

} // namespace selvor::git
