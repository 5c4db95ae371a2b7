#include "platform/file_identity.h"

#include <sys/stat.h>

namespace selvor::platform {

std::optional<FileIdentity> file_identity(const std::filesystem::path &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace selvor::platform
