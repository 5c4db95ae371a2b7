/*
 * Carries out a write plan in a fixed order: files to keep are moved aside, new contents are
 * written, and old files are deleted last. A failed move or write is recorded and the remaining
 * ones still go on, but the deletes are then skipped.
 */
#include "app/storage/apply_plan.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <system_error>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

void keep_first(AppliedPlan &out, const fs::path &path, const std::string &message) {
  if (!out.error)
    out.error = path.string() + ": " + message;
}

} // namespace

AppliedPlan apply_tree_write_plan(persistence::TreeWritePlan plan, std::set<fs::path> &aside_done) {
  AppliedPlan out;
  bool write_failed = false;
  for (const auto &path : plan.keep_aside) {
    std::error_code ec;
    // `aside_done` belongs to the caller, so a path set aside under an earlier plan is not moved
    // again when a later plan names it.
    if (aside_done.contains(path) || !fs::exists(fs::symlink_status(path, ec)))
      continue;
    auto moved = platform::move_aside(path);
    if (!moved) {
      // Its bytes could not be kept elsewhere: it is not replaced either.
      plan.writes.erase(path);
      keep_first(out, path, moved.error().message);
      write_failed = true;
      continue;
    }
    aside_done.insert(path);
    out.set_aside.emplace_back(path, *moved);
  }
  for (const auto &[path, bytes] : plan.writes) {
    if (auto ok = platform::write_file_atomically(path, bytes); !ok) {
      keep_first(out, path, ok.error().message);
      write_failed = true;
    } else if (*ok == platform::WriteOutcome::written) {
      ++out.files_written;
    }
  }
  // Deleting now could remove the last copy of data whose new file was not written.
  if (write_failed)
    return out;
  for (const auto &path : plan.deletes) {
    std::error_code ec;
    if (fs::remove(path, ec))
      ++out.files_deleted;
    else if (ec && ec != std::errc::no_such_file_or_directory)
      keep_first(out, path, ec.message() + " (os error " + std::to_string(ec.value()) + ")");
  }
  return out;
}

} // namespace selvor::storage
