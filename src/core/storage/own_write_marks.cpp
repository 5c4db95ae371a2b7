#include "core/storage/own_write_marks.h"

#include "domain/crypto/digest.h"
#include "domain/opencollection/environments.h"
#include "domain/text/ascii.h"

#include <algorithm>
#include <string_view>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

bool is_below(std::string_view path, const fs::path &folder) {
  const std::string &dir = folder.native();
  return path.starts_with(dir) && (path.size() == dir.size() ||
                                   (!dir.empty() && dir.back() == '/') || path[dir.size()] == '/');
}

} // namespace

// In any case, as the readers take an environment file ("Dev.YML").
bool is_linked_document(const fs::path &path) {
  const std::string ext = path.extension().string();
  return ext.size() == 4 && iequals_ascii(ext, ".yml");
}

void take_linked_baseline(LinkedBaseline &baseline, const fs::path &folder) {
  std::map<std::string, std::string> taken;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    const auto status = it->symlink_status(entry_ec);
    const std::string name = it->path().filename().string();
    if (fs::is_directory(status) && (name == ".git" || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || !is_linked_document(it->path()))
      continue;
    if (auto text = opencollection::read_utf8_file(it->path()))
      taken.insert_or_assign(it->path().native(), crypto::sha256_hex(*text));
  }
  std::lock_guard lock(baseline.mutex);
  std::erase_if(baseline.hashes, [&](const auto &entry) {
    return entry.first != folder.native() && is_below(entry.first, folder);
  });
  baseline.hashes.merge(taken);
  baseline.known.insert(folder);
  baseline.pending.erase(folder);
}

void take_pending_baselines(LinkedBaseline &baseline) {
  std::vector<fs::path> pending;
  {
    std::lock_guard lock(baseline.mutex);
    pending.assign(baseline.pending.begin(), baseline.pending.end());
  }
  for (const auto &folder : pending)
    take_linked_baseline(baseline, folder);
}

bool in_known_folder(LinkedBaseline &baseline, const fs::path &path) {
  std::lock_guard lock(baseline.mutex);
  return std::any_of(baseline.known.begin(), baseline.known.end(),
                     [&](const fs::path &folder) { return is_below(path.native(), folder); });
}

bool linked_file_changed(LinkedBaseline &baseline, const fs::path &reported) {
  // The known files are kept by plain paths; a folder reported as "folder/." would otherwise
  // hold none of them and read as all new.
  fs::path path = reported.lexically_normal();
  if (!path.has_filename() && path.has_parent_path())
    path = path.parent_path();
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  std::lock_guard lock(baseline.mutex);
  const auto &known = baseline.hashes;
  auto differs = [&](const fs::path &file) {
    auto at = known.find(file.native());
    auto text = opencollection::read_utf8_file(file);
    if (at == known.end())
      return text.has_value() && is_linked_document(file);
    return !text || crypto::sha256_hex(*text) != at->second;
  };
  if (fs::is_directory(status)) {
    // A folder counts by the documents in it, so that the folders a save makes are its own.
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      if (differs(it->path()))
        return true;
    return false;
  }
  if (fs::exists(status) || known.contains(path.native()))
    return differs(path);
  // Gone, and never a file this program knew: a folder moved away still held known ones.
  auto below = known.lower_bound((path / "").native());
  return below != known.end() && is_below(below->first, path);
}

} // namespace selvor::storage
