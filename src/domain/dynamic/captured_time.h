#pragma once

#include <chrono>
#include <cstdint>

namespace selvor {

// The instant one expansion works with, and the local UTC offset in force when it was
// taken; every placeholder of one expansion reads the same value.
struct CapturedTime {
  std::chrono::sys_time<std::chrono::nanoseconds> instant{};
  std::int32_t utc_offset_seconds = 0;

  // The local date-time as a plain time point (instant moved by the offset).
  std::chrono::sys_time<std::chrono::nanoseconds> local() const {
    return instant + std::chrono::seconds(utc_offset_seconds);
  }

  // Now, with the offset of the system's time zone (0 when it cannot be read).
  static CapturedTime now();
};

} // namespace selvor
