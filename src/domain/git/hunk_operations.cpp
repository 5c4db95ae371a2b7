/*
 * Runs one hunk or conflict operation and turns its outcome into a notice text or an error. The
 * patch operations pass their result through `done_with` with a fixed text, while resolving a
 * conflict builds its text from the number of conflicts that remain.
 */
#include "domain/git/hunk_operations.h"

#include "base/try.h"
#include "domain/git/hunk_staging.h"

namespace selvor::git {
namespace {

// The success text is returned only when `done` holds no error; otherwise `SELVOR_TRY` leaves the
// function with that error.
GitResult done_with(GitDone done, std::string text) {
  SELVOR_TRY(std::move(done));
  return text;
}

} // namespace

GitResult stage_hunk_step(const std::string &folder, const DiffFile &file, std::size_t hunk,
                          bool use_fallback, bool whole_file) {
  return done_with(use_fallback ? stage_hunk_with_fallback(folder, file, hunk, whole_file)
                                : stage_hunk(folder, file, hunk, whole_file),
                   "Staged hunk");
}

GitResult unstage_hunk_step(const std::string &folder, const DiffFile &file, std::size_t hunk,
                            bool use_fallback) {
  return done_with(use_fallback ? unstage_hunk_with_fallback(folder, file, hunk)
                                : unstage_hunk(folder, file, hunk),
                   "Unstaged hunk");
}

GitResult restore_hunk_step(const std::string &folder, const std::string &patch) {
  // The patch describes the step from old to new, so applying it with "-R" brings the old lines
  // back.
  return done_with(apply_patch(folder, patch, {"-R"}), "Restored hunk");
}

std::string path_file_name(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string conflicts_left_text(const std::string &file_name, std::size_t left) {
  if (left == 0)
    return "All conflicts in " + file_name + " are resolved. Stage it to mark it resolved.";
  if (left == 1)
    return "Conflict resolved; 1 left in this file.";
  return "Conflict resolved; " + std::to_string(left) + " left in this file.";
}

GitResult resolve_conflict_step(const std::string &folder, const std::string &path,
                                std::size_t block, ConflictChoice choice) {
  // The size of the returned list serves as the count of conflicts left, and an empty list selects
  // the text that asks for staging.
  auto left = SELVOR_TRY(resolve_conflict_file(folder, path, block, choice));
  return conflicts_left_text(path_file_name(path), left.size());
}

} // namespace selvor::git
