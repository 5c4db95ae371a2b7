/*
 * Writes a new file from memory, relying on O_EXCL so that the check for an existing path and the
 * creation are a single step.
 */
#include "platform/exclusive_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace selvor::platform {

std::expected<void, Error> create_file_exclusively(const std::filesystem::path &path,
                                                   std::string_view bytes) {
  // The umask gives the mode, as for any file an editor makes.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::unexpected(Error(std::strerror(errno)));
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so done tracks the offset: 4096 of 10000 leaves 5904
  // for the next round.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      return std::unexpected(Error(std::move(why)));
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0)
    return std::unexpected(Error(std::strerror(errno)));
  return {};
}

} // namespace selvor::platform
