#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace selvor::platform {

// Why a lock was not taken: another process holds it (its process id when it wrote one), or
// the lock file could not be made at all.
struct LockRefusal {
  bool held_elsewhere = false;
  std::optional<long> owner;
  std::string error;
};

// An exclusive lock on a file, held by this process until the object goes away or the process
// ends, however it ends: a killed program leaves no stale lock behind.
class InstanceLock {
public:
  // Takes the lock without waiting, making the file (mode 0600) when it is missing, and writes
  // this process's id into it for the refusals of others.
  static std::expected<InstanceLock, LockRefusal> acquire(const std::filesystem::path &file);

  InstanceLock(InstanceLock &&other) noexcept;
  InstanceLock &operator=(InstanceLock &&other) noexcept;
  InstanceLock(const InstanceLock &) = delete;
  InstanceLock &operator=(const InstanceLock &) = delete;
  ~InstanceLock();

private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

} // namespace selvor::platform
