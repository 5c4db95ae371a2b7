#include "platform/atomic_file.h"

#include "base/try.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace selvor::platform {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> temp_file_sequence{0};

FileWriteError os_error(int error) {
  const std::error_code code(error, std::system_category());
  return {code, code.message() + " (os error " + std::to_string(error) + ")"};
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size())
      return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
        return false;
    i += n;
  }
  return true;
}

// The current bytes equal `bytes`; a symbolic link never counts as equal.
bool holds(const fs::path &path, std::string_view bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  std::string current(bytes.size(), '\0');
  std::size_t done = 0;
  while (done < current.size()) {
    const ssize_t n = ::read(fd, current.data() + done, current.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  char extra = 0;
  const bool at_end = done == current.size() && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  return at_end && current == bytes;
}

std::expected<void, FileWriteError> make_folders(const fs::path &folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return {};
    return std::unexpected(os_error(ENOTDIR));
  }
  if (folder.has_parent_path() && folder.parent_path() != folder)
    if (auto up = make_folders(folder.parent_path()); !up)
      return up;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(os_error(errno));
  return {};
}

void sync_folder(const fs::path &folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

} // namespace

fs::path atomic_temp_path(const fs::path &target) {
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == ".." || !valid_utf8(name))
    name = "managed-file";
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  const std::uint64_t sequence = temp_file_sequence.fetch_add(1);
  return target.parent_path() / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(nanos) + "-" + std::to_string(sequence));
}

std::expected<WriteOutcome, FileWriteError> write_file_atomically(const fs::path &path,
                                                                  std::string_view bytes) {
  if (holds(path, bytes))
    return WriteOutcome::unchanged;
  const fs::path parent = path.parent_path();
  if (parent.empty() || !path.has_filename() || path.filename() == ".." || path.filename() == ".")
    return std::unexpected(FileWriteError{std::make_error_code(std::errc::invalid_argument),
                                          "managed path has no parent: " + path.string()});
  SELVOR_TRY(make_folders(parent));
  const fs::path temp = atomic_temp_path(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    auto error = os_error(errno);
    return std::unexpected(error);
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0)
    return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  }
  sync_folder(parent);
  return WriteOutcome::written;
}

fs::path aside_path(const fs::path &file) {
  fs::path candidate = file;
  candidate += ".unreadable";
  std::error_code ec;
  for (int i = 2; fs::exists(fs::symlink_status(candidate, ec)); ++i) {
    candidate = file;
    candidate += ".unreadable-" + std::to_string(i);
  }
  return candidate;
}

std::expected<fs::path, FileWriteError> move_aside(const fs::path &file) {
  const fs::path aside = aside_path(file);
  // A hard link first, so the name is never taken over by a race; then the old name goes.
  if (::link(file.c_str(), aside.c_str()) != 0) {
    if (::rename(file.c_str(), aside.c_str()) != 0)
      return std::unexpected(os_error(errno));
    return aside;
  }
  ::unlink(file.c_str());
  sync_folder(file.parent_path());
  return aside;
}

} // namespace selvor::platform
