/*
 * Swaps a staged program into the installation folder through a list of small file steps that can
 * be undone. update_plan supplies the list, apply_update_plan works through it in order, and
 * roll_back walks the completed part backwards when a step fails for good. Disk access, clock and
 * waiting all go through PlanFiles, so the same loop runs on DiskPlanFiles or on a substitute.
 */
#include "update/apply/update_plan.h"

#include "platform/program_instances.h"

#include <optional>
#include <thread>

namespace selvor::update {
namespace fs = std::filesystem;

std::vector<PlanStep> update_plan() {
  using K = PlanStep::Kind;
  // The order matters: the current program is kept under old before the new one takes its name,
  // and the folders go only after both moves, when no undo needs them any more.
  return {{K::create, "old", ""},
          {K::move, "selvor", "old/selvor"},
          {K::move, "install/selvor", "selvor"},
          {K::remove, "updates", ""},
          {K::remove, "install", ""},
          {K::remove, "old", ""}};
}

std::error_code DiskPlanFiles::create_folder(const fs::path &folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec;
}

std::error_code DiskPlanFiles::move(const fs::path &from, const fs::path &to) {
  return platform::rename_durably(from, to);
}

std::error_code DiskPlanFiles::remove_all(const fs::path &path) {
  std::error_code ec;
  // fs::remove_all counts a missing path as success, so absence is looked up first. symlink_status
  // does not follow links, so a dangling link still counts as present.
  if (!fs::exists(fs::symlink_status(path, ec)))
    return std::make_error_code(std::errc::no_such_file_or_directory);
  fs::remove_all(path, ec);
  return ec;
}

std::chrono::steady_clock::time_point DiskPlanFiles::now() {
  return std::chrono::steady_clock::now();
}

void DiskPlanFiles::pause(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

std::string os_error_text(const std::error_code &ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

namespace {

bool not_found(const std::error_code &ec) { return ec == std::errc::no_such_file_or_directory; }

// `failed` is the index of the step that did not complete, so undoing starts one below it. With
// failed = 2 in update_plan, old/selvor first goes back to selvor, then old is removed; the other
// way round would delete the backup.
PlanOutcome roll_back(const fs::path &root, const std::vector<PlanStep> &plan, std::size_t failed,
                      const std::string &error, PlanFiles &files,
                      const std::function<void(const std::string &)> &log) {
  if (failed == 0)
    return {false, "Update failed, nothing to roll back: " + error};
  for (std::size_t i = failed; i-- > 0;) {
    const PlanStep &s = plan[i];
    std::string undo_error;
    switch (s.kind) {
    case PlanStep::Kind::create:
      if (auto ec = files.remove_all(root / s.a); ec && !not_found(ec))
        undo_error = os_error_text(ec);
      break;
    case PlanStep::Kind::move:
      log("Rolling back " + s.a + " -> " + s.b);
      if (auto ec = files.move(root / s.b, root / s.a))
        undo_error = os_error_text(ec);
      break;
    case PlanStep::Kind::remove:
      undo_error = "removing " + s.a + " cannot be rolled back";
      break;
    }
    if (!undo_error.empty())
      return {false, std::string("Update failed (")
                         .append(error)
                         .append(") and rolling back also failed, Selvor may need to be "
                                 "reinstalled: ")
                         .append(undo_error)};
  }
  return {false, "Update failed, rolled back: " + error};
}

} // namespace

PlanOutcome apply_update_plan(const fs::path &root, const std::vector<PlanStep> &plan,
                              PlanFiles &files, const std::function<void()> &progress,
                              const std::function<void(const std::string &)> &log) {
  for (std::size_t k = 0; k < plan.size(); ++k) {
    const PlanStep &s = plan[k];
    // Each step gets its own window: with pauses of 50 ms, 3 seconds leave room for about 60
    // tries.
    const auto start = files.now();
    std::optional<std::string> last_error;
    while (true) {
      if (files.now() - start >= plan_step_window) {
        log("Timed out, rolling back");
        return roll_back(root, plan, k, last_error.value_or("timed out"), files, log);
      }
      std::error_code ec;
      if (s.kind == PlanStep::Kind::create) {
        ec = files.create_folder(root / s.a);
      } else if (s.kind == PlanStep::Kind::move) {
        log("Moving " + s.a + " -> " + s.b);
        ec = files.move(root / s.a, root / s.b);
      } else {
        log("Removing " + s.a);
        // ec stays clear here, so a failed removal is only logged and the step still counts as
        // completed.
        if (auto rc = files.remove_all(root / s.a); rc && !not_found(rc))
          log("Could not remove " + s.a + ": " + os_error_text(rc));
      }
      if (!ec) {
        progress();
        break;
      }
      last_error = os_error_text(ec);
      // Waiting does not bring back a missing path, so this error skips the retries.
      if (not_found(ec)) {
        log("File not found, aborting: " + *last_error);
        return roll_back(root, plan, k, *last_error, files, log);
      }
      log("Retrying: " + *last_error);
      files.pause(plan_retry_pause);
    }
  }
  log("Update completed successfully");
  return {true, {}};
}

} // namespace selvor::update
