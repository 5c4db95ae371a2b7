/*
 * Reads the running program's path from procfs, and tests the ownership and write access of a file
 * together with its folder.
 */
#include "platform/executable_path.h"

#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace selvor::platform {

std::expected<std::filesystem::path, Error> current_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return std::unexpected(ec.message());
  return path;
}

bool user_may_replace(const std::filesystem::path &file) {
  struct stat f {
  }, d{};
  auto folder = file.parent_path();
  // A bare file name has an empty parent path, so the folder's stat fails and the answer is false.
  if (::stat(file.c_str(), &f) != 0 || ::stat(folder.c_str(), &d) != 0)
    return false;
  uid_t me = ::geteuid();
  return f.st_uid == me && d.st_uid == me && ::access(folder.c_str(), W_OK) == 0 &&
         ::access(file.c_str(), W_OK) == 0;
}

} // namespace selvor::platform
