/*
 * Checks names for new branches and words dates for display. The name check runs its rules in a
 * fixed order and reports the first one broken. The date labels take the current time as an
 * argument instead of reading the clock, so equal inputs give equal texts. local_time_of supplies
 * the local times that the absolute and relative labels compare, while compact_time_ago works on
 * Unix seconds directly.
 */
#include "domain/git/branch_rules.h"

#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <ranges>

namespace selvor::git {
namespace {

using namespace std::chrono;

std::string two(std::int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Takes an unsigned char because a signed one would make UTF-8 bytes negative, and the test
// against 0x20 would then refuse every non-ASCII name.
bool control_or_refused(unsigned char c) {
  return c < 0x20 || c == 0x7f ||
         std::string_view("~^:?*[\\").find(static_cast<char>(c)) != std::string_view::npos;
}

// U+0080 to U+009F, written as C2 80 .. C2 9F.
bool has_c1_control(std::string_view name) {
  // Written as i + 1 < size() so that an empty name can't wrap around and the look at the next
  // byte stays in range.
  for (std::size_t i = 0; i + 1 < name.size(); ++i)
    if (static_cast<unsigned char>(name[i]) == 0xc2 &&
        static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9f)
      return true;
  return false;
}

year_month_day date_of(LocalTime t) { return year_month_day{floor<days>(t)}; }

std::string plural(std::uint64_t n, std::string_view unit) {
  return std::to_string(n) + " " + std::string(unit) + (n == 1 ? "" : "s");
}

} // namespace

std::optional<std::string> branch_name_error(std::string_view name) {
  if (name.empty())
    return "A branch name can't be empty";
  if (name == "@")
    return "A branch can't be called @";
  if (name.starts_with('-'))
    return "A branch name can't start with a dash";
  if (name.starts_with('/') || name.ends_with('/') || name.find("//") != std::string_view::npos)
    return "A branch name can't start or end with a slash";
  if (name.starts_with('.') || name.ends_with('.'))
    return "A branch name can't start or end with a dot";
  if (name.find("..") != std::string_view::npos)
    return "A branch name can't contain \"..\"";
  if (name.find("@{") != std::string_view::npos)
    return "A branch name can't contain \"@{\"";
  if (std::ranges::any_of(
          name, [](char c) { return control_or_refused(static_cast<unsigned char>(c)); }) ||
      has_c1_control(name))
    return "A branch name can't contain ~ ^ : ? * [ \\";
  // The tests above see only the ends of the whole name; this one catches "fix/.tmp" and
  // "a.lock/b".
  for (const auto part : std::views::split(name, '/')) {
    const std::string_view p(part.begin(), part.end());
    if (!p.empty() && (p.starts_with('.') || p.ends_with(".lock")))
      return "A branch name can't have a part starting with a dot or ending in .lock";
  }
  return std::nullopt;
}

// "en_US.UTF-8" is cut at the dot and becomes "en-US" before the lookup. The match is exact and
// case-sensitive, so a bare "en" or a tag with an "@" modifier gets the 24-hour clock.
bool locale_uses_12_hour_clock(std::string_view tag) {
  std::string t(tag.substr(0, tag.find('.')));
  std::ranges::replace(t, '_', '-');
  static constexpr std::array<std::string_view, 26> twelve{
      "C",     "POSIX", "fil-PH", "ccp-BD", "es-MX", "es-CO", "es-SV", "es-NI", "es-HN",
      "en-US", "en-CA", "en-AU",  "en-NZ",  "ar-SA", "ar-EG", "ar-JO", "en-IN", "hi-IN",
      "en-PK", "ur-PK", "en-PH",  "bn-BD",  "en-IE", "ga-IE", "en-MY", "ms-MY"};
  return std::ranges::find(twelve, t) != twelve.end();
}

// The first usable variable settles the answer alone: LC_ALL=de_DE gives the 24-hour clock even
// when LANG is en_US.
bool uses_12_hour_clock() {
  for (const char *name : {"LC_ALL", "LC_TIME", "LANG"})
    // A value that is not valid Unicode names no locale: the next variable decides.
    if (const char *v = std::getenv(name); v && *v && url::is_valid_utf8(v))
      return locale_uses_12_hour_clock(v);
  return locale_uses_12_hour_clock("en_US");
}

std::string absolute_date_label(LocalTime now, LocalTime moment, bool twelve_hour) {
  // floor rounds towards the past also before 1970, so the time of day left over is never
  // negative.
  const auto day = floor<days>(moment);
  const hh_mm_ss clock{moment - day};
  const auto hour = clock.hours().count(), minute = clock.minutes().count();
  std::string time;
  if (twelve_hour) {
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
    const auto h = hour % 12 == 0 ? 12 : hour % 12;
    time = std::to_string(h) + ":" + two(minute) + (hour < 12 ? " AM" : " PM");
  } else {
    time = two(hour) + ":" + two(minute);
  }
  // Compares calendar days, not elapsed hours: a moment two minutes ago is "Yesterday" just after
  // midnight. A moment on a later day than today gets the full date.
  const auto today = floor<days>(now);
  if (day == today)
    return "Today at " + time;
  if (day == today - days{1})
    return "Yesterday at " + time;
  const auto d = date_of(moment);
  const std::string mm = two(static_cast<unsigned>(d.month())),
                    dd = two(static_cast<unsigned>(d.day())),
                    yyyy = std::to_string(static_cast<int>(d.year()));
  // The clock style also picks the date order: 5 March 2024 is 03/05/2024 with the 12-hour clock
  // and 05/03/2024 with the other.
  return (twelve_hour ? mm + "/" + dd : dd + "/" + mm) + "/" + yyyy + " " + time;
}

// Counts month boundaries and ignores the day, so 31 January to 1 February is 1. November 2023 to
// February 2024 is 12 + (2 - 11) = 3. Dates in the wrong order give 0.
std::uint64_t months_between(year_month_day earlier, year_month_day later) {
  const int years = static_cast<int>(later.year()) - static_cast<int>(earlier.year());
  const int months = static_cast<int>(static_cast<unsigned>(later.month())) -
                     static_cast<int>(static_cast<unsigned>(earlier.month()));
  if (years > 0)
    return static_cast<std::uint64_t>(12 * static_cast<std::int64_t>(years) + months);
  return months > 0 ? static_cast<std::uint64_t>(months) : 0;
}

std::string relative_date_label(LocalTime now, LocalTime moment) {
  // A moment in the future is treated as now and reads "Just now".
  if (moment > now)
    moment = now;
  const auto s = (now - moment).count();
  if (s < 60)
    return "Just now";
  if (s < 120)
    return "1 minute ago";
  if (s < 3600)
    return std::to_string(s / 60) + " minutes ago";
  if (s < 7200)
    return "1 hour ago";
  if (s < 86'400)
    return std::to_string(s / 3600) + " hours ago";
  // From here calendar days count instead of seconds: Monday 23:00 to Wednesday 01:00 is only 26
  // hours but reads "2 days ago".
  const auto d = (floor<days>(now) - floor<days>(moment)).count();
  if (d == 0)
    return "Today";
  if (d == 1)
    return "Yesterday";
  if (d < 7)
    return std::to_string(d) + " days ago";
  if (d < 14)
    return "1 week ago";
  if (d < 35)
    return std::to_string(d / 7) + " weeks ago";
  const auto m = months_between(date_of(moment), date_of(now));
  if (m < 2)
    return "1 month ago";
  if (m < 12)
    return std::to_string(m) + " months ago";
  // From five years on the months are dropped and the year is rounded to the nearest: 65 months
  // give 5 years, 66 give 6.
  if (m >= 60)
    return std::to_string((m + 6) / 12) + " years ago";
  const auto y = m / 12, r = m % 12;
  const std::string years = std::to_string(y) + (m < 24 ? " year" : " years");
  if (r == 0)
    return years + " ago";
  return years + ", " + std::to_string(r) + (r == 1 ? " month" : " months") + " ago";
}

// Months are a fixed 30 days and years 365, so 364 days read "12 months ago". A future moment
// gives a negative difference and falls into "just now", which also keeps the unsigned conversion
// below from wrapping.
std::string compact_time_ago(std::int64_t now, std::int64_t moment) {
  const std::int64_t d = now - moment;
  if (d <= 59)
    return "just now";
  const auto n = static_cast<std::uint64_t>(d);
  if (d < 3600)
    return plural(n / 60, "minute") + " ago";
  if (d < 86'400)
    return plural(n / 3600, "hour") + " ago";
  if (d < 2'592'000)
    return plural(n / 86'400, "day") + " ago";
  if (d < 31'536'000)
    return plural(n / 2'592'000, "month") + " ago";
  return plural(n / 31'536'000, "year") + " ago";
}

// Uses the zone offset in force at that instant, so summer time is included. If the conversion
// fails the offset stays 0 and the result is UTC.
LocalTime local_time_of(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  std::int64_t offset = 0;
  if (localtime_r(&t, &local))
    offset = local.tm_gmtoff;
  return LocalTime{seconds{unix_seconds + offset}};
}

} // namespace selvor::git
