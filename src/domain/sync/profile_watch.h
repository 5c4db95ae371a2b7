#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace selvor::sync {

// The files and folders below a profile folder that changed, by this program or any other, as
// a kernel watch saw them while this process runs. A count orders the changes; an export notes
// the count it began at and asks at the next one what changed after it.
class ProfileWatch {
public:
  // The watch of `profile` (an absolute path), started on first use and kept for the process.
  static ProfileWatch &of(const std::filesystem::path &profile);
  ~ProfileWatch();

  // A count at or past every change made before the call (the watch is caught up first). None
  // while the watch cannot tell: not started, polling, or not caught up in time.
  std::optional<std::uint64_t> caught_up();
  // The paths that changed after `since` (a count `caught_up` gave), or none when the watch
  // may have missed a change since then.
  std::optional<std::unordered_set<std::string>> changed_since(std::uint64_t since) const;

  struct State;

private:
  explicit ProfileWatch(const std::filesystem::path &profile);
  std::unique_ptr<State> state_;
};

} // namespace selvor::sync
