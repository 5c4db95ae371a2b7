#include "platform/folder_reader.h"

#include "base/read_file.h"
#include "base/try.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace selvor::platform {

namespace {

std::unexpected<Error> system_error(int error = errno) {
  return std::unexpected(Error(std::error_code(error, std::generic_category()).message()));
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
                                                   std::string &bytes) const {
  if (fd_ < 0) {
    bytes = SELVOR_TRY(read_whole_file(path));
    return {};
  }
  const std::string &text = path.native();
  const std::size_t slash = text.rfind('/');
  const char *name = text.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  int fd = -1;
  do {
    fd = ::openat(fd_, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return system_error();
  // Read straight into the string's room, which is kept from file to file and never filled
  // first; a collection's files are mostly small.
  bytes.clear();
  while (true) {
    const std::size_t length = bytes.size();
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
