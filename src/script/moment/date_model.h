#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The dates of scripts: an instant is a count of milliseconds since 1970-01-01T00:00:00Z, and
// calendar work is UTC (moment and the UTC members of Date). Only Date's local members read the
// machine's time zone, as JavaScript's do.
namespace selvor::script::dates {

inline constexpr std::int64_t invalid_instant = INT64_MIN;
inline constexpr std::int64_t ms_per_day = 86400000;
// JavaScript's time values reach ±8.64e15 ms.
inline constexpr std::int64_t max_time = 8640000000000000;

struct DateTime {
  std::int64_t year = 1970;
  int month = 1; // 1 to 12
  int day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 4; // Sunday 0
  int day_of_year = 1;
};

// The UTC calendar of an instant; none for the invalid instant and outside years
// -271821 to 275760 (JavaScript's range).
std::optional<DateTime> break_down(std::int64_t instant);
// The instant of a UTC date-time, none when the date does not exist.
std::optional<std::int64_t> instant_of(std::int64_t year, std::int64_t month, std::int64_t day,
                                       std::int64_t hour = 0, std::int64_t minute = 0,
                                       std::int64_t second = 0);
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept;
int days_in_month(std::int64_t year, int month) noexcept;
bool is_leap_year(std::int64_t year) noexcept;

std::int64_t now_ms();

// The machine's offset from UTC at an instant, in milliseconds east: the zone TZ names when it
// is set, else the system's; 0 when neither reads.
std::int64_t local_offset_ms(std::int64_t instant);
// The instant whose local date-time is `local` (a local date-time counted as if it were UTC).
std::int64_t instant_of_local(std::int64_t local);
// The zone's long name at an instant, as JavaScript's Date writes it ("Eastern Standard Time").
std::string local_zone_name(std::int64_t instant);

// One of year, quarter, month, week, isoWeek, day, hour, minute, second, millisecond; none
// for a name moment does not know.
std::optional<std::string_view> normalize_unit(std::string_view unit);
std::int64_t shift_instant(std::int64_t instant, std::string_view unit, double amount);
std::int64_t add_months(std::int64_t instant, std::int64_t months);
double month_difference(std::int64_t a, std::int64_t b);
std::int64_t start_of(std::int64_t instant, std::string_view unit);
std::int64_t end_of(std::int64_t instant, std::string_view unit);

} // namespace selvor::script::dates
