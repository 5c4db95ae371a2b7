#pragma once

#include "support/process.h"

#include <filesystem>
#include <string>
#include <vector>

// Signed update archives for the update tests, made with the real minisign and Python's tar
// writer. Each throws std::runtime_error when its tool fails.
namespace support {

class MinisignKeys {
public:
  MinisignKeys(); // a fresh pair without a password
  const std::filesystem::path &public_key_file() const { return public_key_; }
  std::string public_key_line() const;
  // Writes `file`.minisig with this trusted comment.
  void sign(const std::filesystem::path &file, const std::string &trusted_comment) const;

private:
  TempDir dir_;
  std::filesystem::path public_key_;
  std::filesystem::path secret_key_;
};

struct ArchiveMember {
  enum class Kind { file, folder, symlink, hardlink };
  std::string name;
  std::string content; // a file's bytes, a link's target
  Kind kind = Kind::file;
  int mode = 0644;
};

void write_tarball(const std::filesystem::path &out, const std::vector<ArchiveMember> &members);

} // namespace support
