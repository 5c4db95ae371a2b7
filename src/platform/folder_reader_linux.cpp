/*
 * Reads files through a descriptor of their folder, so a read looks up one name instead of walking
 * the whole path. The descriptor is opened once, moves with the object and is closed by the last
 * owner. Where the folder could not be opened, or the reader was moved from, reads go by the full
 * path instead.
 */
#include "platform/folder_reader.h"

#include "base/read_file.h"
#include "base/try.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace selvor::platform {

namespace {

// The default argument is evaluated at the call, so it takes the errno of the call that just
// failed.
std::unexpected<Error> system_error(int error = errno) {
  return std::unexpected(Error(std::error_code(error, std::generic_category()).message()));
}

// Times before 1970 become 0, since the result is unsigned; 1 s and 500000000 ns give 1000 + 500 =
// 1500.
std::uint64_t milliseconds_of(const timespec &t) {
  if (t.tv_sec < 0)
    return 0;
  return static_cast<std::uint64_t>(t.tv_sec) * 1000 +
         static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

} // namespace

FolderReader::FolderReader(const std::filesystem::path &folder)
    : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderReader::FolderReader(FolderReader &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderReader &FolderReader::operator=(FolderReader &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderReader::~FolderReader() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::expected<void, Error> FolderReader::read_file(const std::filesystem::path &path,
                                                   std::string &bytes,
                                                   std::uint64_t *modified_ms) const {
  if (modified_ms)
    *modified_ms = 0;
  if (fd_ < 0) {
    bytes = SELVOR_TRY(read_whole_file(path));
    struct stat st {};
    if (modified_ms && ::stat(path.c_str(), &st) == 0)
      *modified_ms = milliseconds_of(st.st_mtim);
    return {};
  }
  const std::string &text = path.native();
  const std::size_t slash = text.rfind('/');
  // Only the last part of the path counts here: in "photos/a.jpg" the slash is at 6, so the name
  // starts at 7 and is looked up in the held folder.
  const char *name = text.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  int fd = -1;
  do {
    fd = ::openat(fd_, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return system_error();
  struct stat st {};
  if (modified_ms && ::fstat(fd, &st) == 0)
    *modified_ms = milliseconds_of(st.st_mtim);
  // Read straight into the string's room, which is kept from file to file and never filled
  // first; a collection's files are mostly small.
  bytes.clear();
  while (true) {
    const std::size_t length = bytes.size();
    // There must be room left before each read: a read of zero bytes returns 0, which would pass
    // for the end of the file. A full 4096 grows to 8192.
    if (length == bytes.capacity())
      bytes.reserve(std::max<std::size_t>(4096, 2 * length));
    ssize_t n = 0;
    int error = 0;
    bytes.resize_and_overwrite(bytes.capacity(), [&](char *data, std::size_t room) {
      n = ::read(fd, data + length, room - length);
      error = errno;
      return length + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    });
    if (n < 0) {
      if (error == EINTR)
        continue;
      auto failed = system_error(error);
      ::close(fd);
      // A failed read leaves no partial content for the caller.
      bytes.clear();
      return failed;
    }
    if (n == 0)
      break;
  }
  ::close(fd);
  return {};
}

} // namespace selvor::platform
