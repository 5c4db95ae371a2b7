/*
 * Turns stat results into comparable values. Path lookups and lookups through an open directory
 * both end in stamp_of, so a stamp taken one way equals one taken the other way while the file is
 * unchanged.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace selvor::platform {

namespace {

// Widened before multiplying, so the product is 64-bit; 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStamp stamp_of(const struct stat &st) {
  return FileStamp{
      {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
      static_cast<std::uint64_t>(st.st_size),
      nanoseconds(st.st_mtim),
      nanoseconds(st.st_ctim),
      S_ISREG(st.st_mode),
  };
}

} // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  // Inode numbers repeat across devices, so only the pair identifies a file.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStamp> file_stamp(const std::filesystem::path &path, bool follow_links) {
  struct stat st {};
  if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return std::nullopt;
  return stamp_of(st);
}

OpenDirectory::OpenDirectory(const std::filesystem::path &path)
    : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::optional<FileStamp> OpenDirectory::stamp(const char *name, bool follow_links) const {
  struct stat st {};
  // A relative name is resolved against the held descriptor, so the lookup still reaches the same
  // directory after a rename.
  if (fd_ < 0 || ::fstatat(fd_, name, &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return stamp_of(st);
}

} // namespace selvor::platform
