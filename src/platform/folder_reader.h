#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace selvor::platform {

// A folder held open so that its files are opened by name: opening many files of one folder
// then looks up one name each, not every folder of their paths again. Nothing is written.
class FolderReader {
public:
  FolderReader() = default;
  // Not open when the folder cannot be opened; reads then go by the whole path.
  explicit FolderReader(const std::filesystem::path &folder);
  FolderReader(FolderReader &&other) noexcept;
  FolderReader &operator=(FolderReader &&other) noexcept;
  FolderReader(const FolderReader &) = delete;
  FolderReader &operator=(const FolderReader &) = delete;
  ~FolderReader();

  bool is_open() const { return fd_ >= 0; }

  // Puts the whole bytes of the file `path`, which lies in this folder, into `bytes` (keeping
  // its room for the next file), or gives the system's text for why it could not be opened or
  // read; the end is only taken from a read that returns nothing. `modified_ms`, when given,
  // gets the file's modification time in milliseconds since the Unix epoch (0 when unknown).
  std::expected<void, Error> read_file(const std::filesystem::path &path, std::string &bytes,
                                       std::uint64_t *modified_ms = nullptr) const;

private:
  int fd_ = -1;
};

} // namespace selvor::platform
