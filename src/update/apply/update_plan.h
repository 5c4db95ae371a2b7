#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace selvor::update {

// One file operation of the swap, with paths relative to the installation folder.
struct PlanStep {
  enum class Kind { create, move, remove };
  Kind kind;
  std::string a;
  std::string b;
};

// Backup, swap and clean-up of the program in the installation folder.
std::vector<PlanStep> update_plan();

// What the plan does to the disk and how it waits, so that failures can be staged.
class PlanFiles {
public:
  virtual ~PlanFiles() = default;
  virtual std::error_code create_folder(const std::filesystem::path &folder) = 0;
  virtual std::error_code move(const std::filesystem::path &from,
                               const std::filesystem::path &to) = 0;
  virtual std::error_code remove_all(const std::filesystem::path &path) = 0;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void pause(std::chrono::milliseconds span) = 0;
};

// The disk itself: moves are rename(2) with the folders flushed.
class DiskPlanFiles : public PlanFiles {
public:
  std::error_code create_folder(const std::filesystem::path &folder) override;
  std::error_code move(const std::filesystem::path &from, const std::filesystem::path &to) override;
  std::error_code remove_all(const std::filesystem::path &path) override;
  std::chrono::steady_clock::time_point now() override;
  void pause(std::chrono::milliseconds span) override;
};

inline constexpr std::chrono::milliseconds plan_retry_pause{50};
inline constexpr std::chrono::seconds plan_step_window{3};

struct PlanOutcome {
  bool ok = false;
  std::string failure;
};

// Runs the steps in order, retrying for a short time and undoing what was done when a step
// fails for good. `log` gets every action, `progress` every completed step.
PlanOutcome apply_update_plan(const std::filesystem::path &root, const std::vector<PlanStep> &plan,
                              PlanFiles &files, const std::function<void()> &progress,
                              const std::function<void(const std::string &)> &log);

// "<message> (os error N)".
std::string os_error_text(const std::error_code &ec);

} // namespace selvor::update
