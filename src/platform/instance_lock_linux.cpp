/*
 * Guards a file with flock on an open descriptor, so whoever owns the descriptor owns the lock,
 * and closing it gives the lock up. The holder writes its process id into the file, and a refused
 * process reads it back for its refusal.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace selvor::platform {
namespace {

std::optional<long> read_owner(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0)
    return std::nullopt;
  long pid = 0;
  // Parsing stops at the newline, so "4242\n" gives 4242; empty or non-numeric text gives no
  // owner.
  const auto [end, ec] = std::from_chars(text, text + n, pid);
  if (ec != std::errc() || pid <= 0)
    return std::nullopt;
  return pid;
}

} // namespace

std::expected<InstanceLock, LockRefusal> InstanceLock::acquire(const std::filesystem::path &file) {
  // The file is opened without O_TRUNC, because the current holder's id must survive the attempts
  // of others.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return std::unexpected(LockRefusal{false, std::nullopt, std::strerror(errno)});
  int rc = 0;
  do
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first, as reading the owner and closing may change errno.
    const int error = errno;
    LockRefusal refusal{error == EWOULDBLOCK, read_owner(fd), std::strerror(error)};
    ::close(fd);
    return std::unexpected(std::move(refusal));
  }
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    // The id only helps the message of another process; failing to write it changes nothing.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept {
  if (this != &other) {
    // Closing the old descriptor releases the lock held until now.
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0)
    ::close(fd_);
}

} // namespace selvor::platform
