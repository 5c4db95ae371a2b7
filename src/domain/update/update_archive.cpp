#include "domain/update/update_archive.h"

#include "base/hex.h"
#include "domain/archive/archive_library.h"

#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <sodium.h>
#include <system_error>
#include <vector>

namespace selvor {
namespace fs = std::filesystem;
namespace {

using Reader = std::unique_ptr<struct archive, decltype(ArchiveLibrary::read_free)>;

// A path that stays inside the folder: relative, no "..", no empty or "." tricks at the root.
bool safe_member(std::string_view name) {
  if (name.empty() || name.starts_with('/') || name.find('\\') != std::string_view::npos)
    return false;
  fs::path p(name);
  for (const auto &part : p)
    if (part == "..")
      return false;
  return !p.lexically_normal().empty() && p.lexically_normal() != ".";
}

std::expected<void, Error> unpack(const ArchiveLibrary &l, struct archive *a,
                                  const fs::path &folder) {
  struct archive_entry *entry = nullptr;
  std::vector<char> buffer(65536);
  bool has_program = false;
  while (true) {
    int rc = l.read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF)
      break;
    if (rc != ARCHIVE_OK)
      return std::unexpected(
          Error(fmt::format("the update archive could not be read: {}", l.error_string(a))));
    std::string name = l.entry_pathname(entry) ? l.entry_pathname(entry) : "";
    if (!safe_member(name))
      return std::unexpected(
          Error(fmt::format("the update archive holds a path outside its folder: {}", name)));
    fs::path target = folder / fs::path(name).lexically_normal();
    auto type = l.entry_filetype(entry);
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(target, ec);
      if (ec)
        return std::unexpected(Error(fmt::format("could not create {}: {}", name, ec.message())));
      continue;
    }
    if (type != AE_IFREG || l.entry_hardlink(entry))
      return std::unexpected(
          Error(fmt::format("the update archive holds something other than a file: {}", name)));
    fs::create_directories(target.parent_path(), ec);
    // A folder entry or a file of the same name may already lie there: never write through it.
    if (fs::exists(fs::symlink_status(target)))
      return std::unexpected(Error(fmt::format("the update archive holds {} twice", name)));
    {
      std::ofstream out(target, std::ios::binary);
      if (!out)
        return std::unexpected(Error(fmt::format("could not write {}", name)));
      while (true) {
        la_ssize_t got = l.read_data(a, buffer.data(), buffer.size());
        if (got < 0)
          return std::unexpected(
              Error(fmt::format("the update archive could not be read: {}", l.error_string(a))));
        if (got == 0)
          break;
        out.write(buffer.data(), got);
      }
      out.flush();
      if (!out)
        return std::unexpected(Error(fmt::format("could not write {}", name)));
    }
    auto exec = (l.entry_perm(entry) & 0111) != 0;
    fs::permissions(target,
                    exec ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec
                         : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read,
                    ec);
    if (fs::path(name).lexically_normal() == "selvor")
      has_program = true;
  }
  if (!has_program)
    return std::unexpected(Error("the update archive holds no selvor program"));
  return {};
}

void empty_folder(const fs::path &folder) {
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(folder, ec))
    fs::remove_all(e.path(), ec);
}

} // namespace

std::expected<void, Error> unpack_update_archive(const fs::path &archive, const fs::path &folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    return std::unexpected(
        Error(fmt::format("could not create {}: {}", folder.string(), ec.message())));
  empty_folder(folder);
  auto library = archive_library();
  if (!library)
    return std::unexpected(std::move(library.error()));
  const ArchiveLibrary &l = **library;
  Reader a(l.read_new(), l.read_free);
  l.read_support_filter_gzip(a.get());
  l.read_support_format_tar(a.get());
  std::expected<void, Error> result;
  if (l.read_open_filename(a.get(), archive.c_str(), 65536) != ARCHIVE_OK)
    result = std::unexpected(
        Error(fmt::format("the update archive could not be read: {}", l.error_string(a.get()))));
  else
    result = unpack(l, a.get(), folder);
  if (!result)
    empty_folder(folder);
  return result;
}

std::expected<std::string, Error> file_sha256_hex(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::unexpected(Error(fmt::format("could not read {}", file.string())));
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> buffer(65536);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0)
      crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(buffer.data()),
                                static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad())
    return std::unexpected(Error(fmt::format("could not read {}", file.string())));
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  return hex_text(std::string_view(reinterpret_cast<const char *>(digest), sizeof digest));
}

std::string versions_text(const std::string &version, const std::string &sha256_hex) {
  return version + "\n" + sha256_hex + "\n";
}

} // namespace selvor
