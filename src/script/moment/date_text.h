#pragma once

#include "script/moment/date_model.h"

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates as text, both ways: reading what scripts hand moment and Date, and moment's format
// tokens, relative and calendar texts and Date's own strings. All in UTC.
namespace selvor::script::dates {

// moment(value): undefined is now, numbers are instants, arrays are [year, month from 0, day,
// hour, minute, second, ms], anything else is read as an ISO 8601 or RFC 2822 text.
std::int64_t parse_date_input(const scrivel::Dynamic &value);
// days_roll: as Date reads it, where a day up to 31 past the end of its month rolls over.
std::int64_t parse_date_text(std::string_view text, bool days_roll = false);
// A number out of a script value, as moment reads amounts (texts parsed, others 0).
double moment_number(const scrivel::Dynamic &value);

// "in 3 days", "2 hours ago", with moment's thresholds.
std::string relative_text(std::int64_t delta, bool without_suffix);
// moment's format tokens ("YYYY-MM-DD", "Do MMMM", "[at] LT"...), in UTC.
std::string format_moment(std::int64_t instant, std::string_view pattern);
std::string calendar_text(std::int64_t instant, std::int64_t reference);
// "2024-01-05T10:30:00.000Z"; none for an invalid instant.
std::optional<std::string> iso_text(std::int64_t instant);
// Date's toString and toTimeString, in local time; toUTCString in UTC.
std::string date_string(std::int64_t instant);
std::string time_string(std::int64_t instant);
std::string utc_string(std::int64_t instant);
// ISO 8601 week number and its year.
int iso_week(const DateTime &t);
// moment(text, format): the fields the format names, read from the text.
std::int64_t parse_with_format(std::string_view text, std::string_view format);

} // namespace selvor::script::dates
