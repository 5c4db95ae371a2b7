#include "platform/private_files.h"

#include "base/hex.h"

#include "platform/process_id.h"
#include "platform/secure_random.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvor::platform {

namespace {

constexpr const char *lock_name = "owner.lock";

// Ours, a real folder, closed to everyone else.
bool is_private_folder(const std::filesystem::path &path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> private_root(const std::filesystem::path &temp,
                                                  std::string_view name) {
  const auto root = temp / std::string(name);
  if (::mkdir(root.c_str(), 0700) == 0 || errno == EEXIST)
    if (is_private_folder(root))
      return root;
  // Someone else's, a link or too open: a fresh folder of our own instead.
  std::string pattern = (temp / (std::string(name) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    return std::nullopt;
  return std::filesystem::path(pattern);
}

// A folder whose lock nobody holds, or that has no lock at all, belonged to a process that is
// gone (or was cut short while making or removing it): a maker that loses its folder to this
// tries again.
void remove_abandoned(const std::filesystem::path &root, const std::filesystem::path &own) {
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(root, ec)) {
    const auto &path = entry.path();
    if (path == own || !is_private_folder(path))
      continue;
    if (scratch_folder_abandoned(path)) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
}

// The lock held on the very file that stands at `path` now: a sweeper that took the folder
// between the making and the locking leaves the descriptor on a file nobody sees.
bool holds_lock_at(int fd, const std::filesystem::path &path) {
  struct stat held {
  }, there{};
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
         ::lstat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
         held.st_ino == there.st_ino;
}

std::string random_suffix() {
  std::array<std::uint8_t, 6> bytes{};
  fill_secure_random(bytes);
  return hex_text(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

} // namespace

std::optional<std::filesystem::path> make_private_scratch_folder(const std::filesystem::path &temp,
                                                                 std::string_view root_name) {
  auto root = private_root(temp, root_name);
  if (!root)
    return std::nullopt;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto own = *root / (std::to_string(current_process_id()) + "-" + random_suffix());
    if (::mkdir(own.c_str(), 0700) != 0)
      continue;
    const auto lock = own / lock_name;
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || !holds_lock_at(fd, lock)) {
      if (fd >= 0)
        ::close(fd);
      continue;
    }
    // The descriptor stays open, and the lock held, for the life of the process.
    remove_abandoned(*root, own);
    return own;
  }
  return std::nullopt;
}

bool scratch_folder_abandoned(const std::filesystem::path &folder) {
  int fd = ::open((folder / lock_name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

bool write_private_file(const std::filesystem::path &path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    written += static_cast<std::size_t>(n);
  }
  bool ok = written == bytes.size() && ::close(fd) == 0;
  if (!ok) {
    if (written != bytes.size())
      ::close(fd);
    ::unlink(path.c_str());
  }
  return ok;
}

} // namespace selvor::platform
