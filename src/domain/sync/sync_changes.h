#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// What a changed path of the sync repository holds, in sorting order.
enum class SyncCategory : std::uint8_t {
  request,
  collection,
  folder,
  environment,
  favorite,
  history_entry,
  settings,
  other_file,
};

enum class SyncChangeKind : std::uint8_t { added, updated, renamed, removed };

// One changed path of a staged diff.
struct SyncChange {
  std::optional<std::string> old_path;
  std::optional<std::string> old_name;
  std::optional<std::string> name;
  std::string path;
  SyncCategory category = SyncCategory::other_file;
  SyncChangeKind kind = SyncChangeKind::added;
  bool operator==(const SyncChange &) const = default;
};

struct SyncPathClass {
  SyncCategory category = SyncCategory::other_file;
  std::optional<std::string> name;
  bool operator==(const SyncPathClass &) const = default;
};

// The name part of a stored file or folder name: the text before the first "." and, within
// it, before the first "--"; none without a "--" or with one at the start.
std::optional<std::string> sync_path_name(std::string_view component);
std::optional<SyncPathClass> classify_sync_path(std::string_view path);
// One line of "git diff --name-status -M".
std::optional<SyncChange> parse_name_status_line(std::string_view line);

// The commit message of a sync: a subject of at most about 70 bytes, then the changed paths
// by kind.
std::string sync_commit_message(const std::vector<SyncChange> &changes);

} // namespace selvor
