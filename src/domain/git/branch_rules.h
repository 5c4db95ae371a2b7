#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Rules for a new branch's name, and the date texts of the picker and the history (local time,
// the clock style of the user's locale).
namespace selvor::git {

// The message of the first rule `name` breaks, or none.
std::optional<std::string> branch_name_error(std::string_view name);

// The clock style of a locale tag such as "en_US.UTF-8".
bool locale_uses_12_hour_clock(std::string_view tag);
// From LC_ALL, LC_TIME or LANG, the first set, valid Unicode and not empty; "en_US" without any.
bool uses_12_hour_clock();

using LocalTime = std::chrono::local_seconds;

// "Today at 14:05", "Yesterday at 2:05 PM", "05/03/2024 14:05".
std::string absolute_date_label(LocalTime now, LocalTime moment, bool twelve_hour);
// "Just now", "3 hours ago", "1 year, 3 months ago".
std::string relative_date_label(LocalTime now, LocalTime moment);
std::uint64_t months_between(std::chrono::year_month_day earlier,
                             std::chrono::year_month_day later);
// "just now", "5 minutes ago": from Unix seconds.
std::string compact_time_ago(std::int64_t now, std::int64_t moment);
// Unix seconds as a local time of the user's time zone.
LocalTime local_time_of(std::int64_t unix_seconds);

} // namespace selvor::git
