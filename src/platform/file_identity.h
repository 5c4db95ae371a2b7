#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace selvor::platform {

// What tells one file apart from every other on the machine, links followed.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity &) const = default;
};

// None when the path cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path &path);

// What changes whenever a file is written, replaced or touched: two equal stamps of one path
// mean its bytes are as they were, unless both writes fell in one tick of the file clock.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool regular = false;
  bool operator==(const FileStamp &) const = default;
};

// The stamp of the file a path leads to (`follow_links`) or of the path itself; none when the
// path cannot be looked at.
std::optional<FileStamp> file_stamp(const std::filesystem::path &path, bool follow_links);

// A directory held open, so that the stamps of its entries are taken without looking up its
// path again for each.
class OpenDirectory {
public:
  explicit OpenDirectory(const std::filesystem::path &path);
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory &) = delete;
  OpenDirectory &operator=(const OpenDirectory &) = delete;
  // As `file_stamp` of the entry `name`; none also when the directory did not open.
  std::optional<FileStamp> stamp(const char *name, bool follow_links) const;

private:
  int fd_ = -1;
};

} // namespace selvor::platform
