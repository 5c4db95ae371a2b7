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

} // namespace selvor::platform
