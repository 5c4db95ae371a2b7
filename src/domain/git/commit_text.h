#pragma once

#include "domain/git/hunk_patches.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Commit texts of the history list, the Git Graph and the commit header: message parts, fixed
// English dates (independent of the locale) and the rows of a commit's changed files.
namespace selvor::git {

// (subject, body)
std::pair<std::string, std::string> split_commit_message(std::string_view message);

// "05 Mar 2024 09:07" of time + offset seconds.
std::string commit_date_text(std::int64_t time, std::int64_t offset);
// "05 Mar 2024"
std::string short_date_text(std::int64_t time, std::int64_t offset);
// "Mar 05, 2024"
std::string long_date_text(std::int64_t time, std::int64_t offset);
std::string local_long_date_text(std::int64_t time);
// "05 Jan 2024" in the local time zone.
std::string local_short_date_text(std::int64_t time);
std::string local_commit_date_text(std::int64_t time);
// "2024-03-05 09:07 UTC"
std::string utc_minute_text(std::int64_t time);
// A commit card's body: its first 600 characters and "…" when it is longer.
std::string commit_card_body(std::string_view body);

struct CommitFolderRow {
  std::string name;
  std::uint64_t depth = 0;
  bool operator==(const CommitFolderRow &) const = default;
};
struct CommitFileRow {
  std::uint64_t file = 0;
  std::string label;
  std::uint64_t depth = 0;
  bool operator==(const CommitFileRow &) const = default;
};
using CommitFileListRow = std::variant<CommitFolderRow, CommitFileRow>;

std::vector<CommitFileListRow> commit_file_rows(const std::vector<ChangedFileEntry> &files,
                                                bool as_tree);

} // namespace selvor::git
