#include "domain/dynamic/captured_time.h"

#include <date/tz.h>

namespace selvor {

CapturedTime CapturedTime::now() {
  CapturedTime t;
  t.instant =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  try {
    const auto info = date::current_zone()->get_info(
        std::chrono::time_point_cast<std::chrono::seconds>(t.instant));
    t.utc_offset_seconds = static_cast<std::int32_t>(info.offset.count());
  } catch (...) {
    // No readable time-zone database or zone: local time is UTC.
    t.utc_offset_seconds = 0;
  }
  return t;
}

} // namespace selvor
