#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string>

namespace selvor {

// Unpacks a gzip tarball into `folder`, which is emptied first. Only regular files and folders
// with relative paths inside it are taken; anything else refuses the whole archive and leaves
// `folder` empty. The archive must hold the program `selvor`.
std::expected<void, Error> unpack_update_archive(const std::filesystem::path &archive,
                                                 const std::filesystem::path &folder);

// Lower-case hex SHA-256 of a file's bytes.
std::expected<std::string, Error> file_sha256_hex(const std::filesystem::path &file);

// The marker the update helper reads: the staged version, then the digest of `install/selvor`.
std::string versions_text(const std::string &version, const std::string &sha256_hex);

} // namespace selvor
