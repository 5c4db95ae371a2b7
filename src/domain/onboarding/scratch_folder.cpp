/*
 * Gives each operation a private folder that is deleted with its ScratchFolder object, and offers
 * small file helpers for discovery. All such folders lie inside one root that the process makes on
 * first use. The helpers report file system errors as false, nothing or a shorter list.
 */
#include "base/read_file.h"
#include "domain/onboarding/discover.h"
#include "domain/url/percent_encoding.h"
#include "domain/uuid/uuid.h"
#include "platform/data_folders.h"
#include "platform/private_files.h"

#include <algorithm>
#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

// The static keeps a failure as well as a success, so if the root cannot be made, later calls fail
// too without another try.
std::optional<fs::path> ScratchFolder::process_root() {
  // One private folder per process (mode 0700, locked while we live), one folder per
  // operation inside it; a crashed process's folder goes at the next start.
  static const auto root =
      platform::make_private_scratch_folder(platform::temporary_folder(), "selvor-discover");
  return root;
}

std::expected<ScratchFolder, Error> ScratchFolder::make() {
  const auto root = process_root();
  if (!root)
    return std::unexpected(std::string("Could not make a private temporary folder"));
  std::error_code ec;
  // Each try uses a new name, because create_directory returns false when the folder already
  // exists.
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto folder = *root / uuid_v7();
    if (fs::create_directory(folder, ec)) {
      fs::permissions(folder, fs::perms::owner_all, ec);
      return ScratchFolder(std::move(folder));
    }
  }
  return std::unexpected("Could not make a private temporary folder: " + ec.message());
}

ScratchFolder::ScratchFolder(ScratchFolder &&other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path has no guaranteed value. Clearing it keeps the old object's destructor from
  // deleting the folder that now belongs to the new one.
  other.path_.clear();
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty())
    return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Reads the whole source into memory before writing. The returned path is valid only while this
// ScratchFolder lives.
std::expected<fs::path, Error> ScratchFolder::copy_in(const fs::path &source,
                                                      std::string_view name) const {
  auto bytes = read_whole_file(source);
  if (!bytes)
    return std::unexpected(bytes.error().message);
  auto target = path_ / name;
  if (!platform::write_private_file(target, *bytes))
    return std::unexpected("Could not write a private copy of " + url::utf8_lossy(source.string()));
  return target;
}

bool is_plain_file(const fs::path &path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_folder_path(const fs::path &path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::vector<fs::path> sorted_folder_entries(const fs::path &folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    out.push_back(it->path());
  }
  // Directory iteration has no defined order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> read_small_text_file(const fs::path &path, std::uintmax_t limit) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return std::nullopt;
  // Checked before reading so that a huge file is not loaded, and again on the bytes because the
  // file may grow in between. A file of exactly the limit is accepted.
  const auto size = fs::file_size(path, ec);
  if (ec || size > limit)
    return std::nullopt;
  auto bytes = whole_file_if_readable(path);
  if (!bytes || bytes->size() > limit || !url::is_valid_utf8(*bytes))
    return std::nullopt;
  return bytes;
}

} // namespace selvor::onboarding
