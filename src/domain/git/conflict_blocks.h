#pragma once

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::git {

// One block of git's conflict markers; line indices count from 0.
struct ConflictBlock {
  std::string ours_label;
  std::string theirs_label;
  // Each without its line ending.
  std::vector<std::string> ours_lines;
  std::vector<std::string> theirs_lines;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t ours_start = 0;
  std::size_t ours_end = 0;
  std::size_t theirs_start = 0;
  std::size_t theirs_end = 0;
  bool operator==(const ConflictBlock &) const = default;
};

enum class ConflictChoice : std::uint8_t { ours, theirs, both };

std::vector<ConflictBlock> parse_conflicts(std::string_view text);
// The text with block `index` replaced by the chosen side (a diff3 base is dropped); none when
// there is no such block.
std::optional<std::string> resolve_conflict_text(std::string_view text, std::size_t index,
                                                 ConflictChoice choice);
// Rewrites the file in one step, keeping its mode; the blocks left in it.
std::expected<std::vector<ConflictBlock>, Error> resolve_conflict_file(const std::string &folder,
                                                                       const std::string &path,
                                                                       std::size_t index,
                                                                       ConflictChoice choice);

} // namespace selvor::git
