#pragma once

#include "base/error.h"

#include <cerrno>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace selvor {

// The whole file's bytes, or the system's text for why it could not be opened or read. The one
// whole-file read of the program, so that a failure half-way is never taken for a short file.
inline std::expected<std::string, Error> read_whole_file(const std::filesystem::path &path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                              &std::fclose);
  if (!file)
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  // Reads go straight into the chunk: a stream buffer would cost an allocation and a stat of
  // the file, for each of the many small files of a collection.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  std::string bytes;
  char chunk[65536];
  while (true) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, n);
    if (n < sizeof chunk)
      break;
  }
  if (std::ferror(file.get()))
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  return bytes;
}

// The same bytes, for callers to whom a file that cannot be read is the same as none.
inline std::optional<std::string> whole_file_if_readable(const std::filesystem::path &path) {
  auto bytes = read_whole_file(path);
  if (!bytes)
    return std::nullopt;
  return std::move(*bytes);
}

} // namespace selvor
