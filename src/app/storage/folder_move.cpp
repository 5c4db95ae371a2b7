/*
 * Renames the directory of a linked folder and rekeys the baseline's file hashes to match.
 * move_linked_directory first asks folder_directory_refusal, then renames and rekeys under one
 * lock, so the hashes change only after the rename has succeeded. Both functions return an empty
 * optional when there is nothing to report and a message on refusal or failure.
 */
#include "app/storage/folder_move.h"

#include "domain/text/ascii.h"

#include <climits>
#include <string_view>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

// The slash test keeps siblings out: /c/ab/x starts with /c/a but is not below it.
bool is_below(std::string_view path, const std::string &dir) {
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

} // namespace

std::optional<std::string> folder_directory_refusal(const fs::path &from, const fs::path &to) {
  const std::string name = to.filename().string();
  if (name.size() > NAME_MAX)
    return "The name is too long for a folder on disk (at most " + std::to_string(NAME_MAX) +
           " bytes; this one has " + std::to_string(name.size()) + ")";
  const std::string folded = ascii_lower(name);
  std::error_code ec;
  for (fs::directory_iterator it(to.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &entry = it->path();
    // The folder itself is skipped, so a change in the case of its own name is not refused here.
    if (entry == from || entry == to)
      continue;
    if (ascii_lower(entry.filename().string()) == folded)
      return "\"" + entry.filename().string() + "\" is already there, and a disk that ignores " +
             "case would take the two for one";
  }
  return std::nullopt;
}

std::optional<std::string> move_linked_directory(LinkedBaseline &baseline, const fs::path &from,
                                                 const fs::path &to) {
  if (auto refused = folder_directory_refusal(from, to))
    return refused;
  std::error_code ec;
  if (from == to || !fs::exists(fs::symlink_status(from, ec)))
    return std::nullopt;
  if (fs::exists(fs::symlink_status(to, ec)))
    return "\"" + to.filename().string() + "\" is already there";
  // Under the baseline's lock: a watch event from the new place waits until the baseline names it.
  std::lock_guard lock(baseline.mutex);
  fs::rename(from, to, ec);
  if (ec)
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
  const std::string &was = from.native();
  std::map<std::string, std::string> moved;
  // Keys with the prefix are contiguous in the sorted map, but /c/a-old sorts before /c/a/x, so
  // such a sibling is stepped over and does not end the walk.
  for (auto it = baseline.hashes.lower_bound(was);
       it != baseline.hashes.end() && it->first.starts_with(was);) {
    if (!is_below(it->first, was)) {
      ++it;
      continue;
    }
    // With /c/a moved to /c/b, the key /c/a/x.yml becomes /c/b/x.yml.
    moved.emplace(to.native() + it->first.substr(was.size()), std::move(it->second));
    it = baseline.hashes.erase(it);
  }
  for (auto &[path, hash] : moved)
    baseline.hashes.insert_or_assign(path, std::move(hash));
  return std::nullopt;
}

} // namespace selvor::storage
