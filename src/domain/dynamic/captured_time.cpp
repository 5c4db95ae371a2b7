#include "domain/dynamic/captured_time.h"

#include <date/tz.h>

#include <mutex>

namespace selvor {

namespace {

// Finding the local zone follows /etc/localtime's links on every call, and a collection run
// asks for it twice a request: the zone found stays for a second, so a change of the
// system's zone still shows within one.
const date::time_zone *local_zone() {
  static std::mutex mutex;
  static const date::time_zone *zone = nullptr;
  static std::chrono::steady_clock::time_point found_at;
  std::lock_guard lock(mutex);
  const auto now = std::chrono::steady_clock::now();
  if (!zone || now - found_at >= std::chrono::seconds(1)) {
    zone = nullptr;
    zone = date::current_zone();
    found_at = now;
  }
  return zone;
}

} // namespace

CapturedTime CapturedTime::now() {
  CapturedTime t;
  t.instant =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  try {
    const auto info =
        local_zone()->get_info(std::chrono::time_point_cast<std::chrono::seconds>(t.instant));
    t.utc_offset_seconds = static_cast<std::int32_t>(info.offset.count());
  } catch (...) {
    // No readable time-zone database or zone: local time is UTC.
    t.utc_offset_seconds = 0;
  }
  return t;
}

} // namespace selvor
