/*
 * Does calendar arithmetic on instants held as 64-bit counts of milliseconds since 1970-01-01.
 * break_down splits an instant into fields and instant_of puts fields back together; shifting,
 * month difference and unit boundaries are built on these two and apply no time zone. The local
 * functions look up the zone's offset separately, through a cache in local_zone that a mutex
 * guards. Unit names pass through normalize_unit first, and results outside the calendar come back
 * as invalid_instant, nullopt or NaN.
 */
#include "script/moment/date_model.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/run/value_text.h"

#include <date/tz.h>
#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

namespace selvor::script::dates {

namespace {

using scrivel::Dynamic;
using scrivel::Kind;

// C++ division truncates toward zero, which would put moments before 1970 in the wrong day. Here
// -1 / 86400000 gives q = 0 with a remainder of opposite sign, so the result is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// Halves go up, as in Math.round: 2.5 gives 3 and -2.5 gives -2. NaN gives 0. The clamps keep the
// cast in range, and the lower one stops one above the minimum so that the result can be negated.
std::int64_t js_round(double x) {
  const double r = std::floor(x + 0.5);
  if (std::isnan(r))
    return 0;
  if (r >= 9.2e18)
    return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18)
    return std::numeric_limits<std::int64_t>::min() + 1;
  return static_cast<std::int64_t>(r);
}

// Math.round applied to the magnitude, as moment rounds day and month amounts.
std::int64_t abs_round(double x) { return x < 0 ? -js_round(-x) : js_round(x); }

} // namespace

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
  // Years are counted from March, so a leap day is the last day of its year; January and February
  // belong to the year before. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 here. Adding -3 to an unsigned m wraps around and still yields m - 3. The
  // term (153 * month + 2) / 5 is the days before that month: 0 for March, 31 for April, 61 for
  // May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool is_leap_year(std::int64_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Month is 1 to 12; zero or less would index before the table.
int days_in_month(std::int64_t year, int month) noexcept {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[(month - 1) % 12];
}

std::optional<DateTime> break_down(std::int64_t instant) {
  // The range check comes before any arithmetic, so the sums below work on bounded values.
  if (instant == invalid_instant || instant > max_time || instant < -max_time)
    return std::nullopt;
  DateTime t;
  // Rounding down keeps rest between 0 and 86399999: instant -1 is day -1 with rest 86399999, that
  // is 23:59:59.999.
  const std::int64_t days = floor_div(instant, ms_per_day);
  std::int64_t rest = instant - days * ms_per_day;
  t.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.second = static_cast<int>(rest % 60);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.hour = static_cast<int>(rest / 3600);
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The leap days already passed are taken out before dividing by 365; otherwise the late days of
  // an era would spill into a following year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Turns the March-based month back: 0 to 9 are March to December, 10 and 11 are January and
  // February, which the next line moves into the following year.
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0);
  // Sunday is 0. Day 0 was a Thursday: 11 % 7 = 4. Since days % 7 can be as low as -6, adding 11
  // rather than 4 keeps the sum positive.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);
  t.day_of_year = static_cast<int>(days - days_from_civil(t.year, 1, 1) + 1);
  return t;
}

// Fields out of range are refused, not carried over, so 30 February gives nullopt. Hour 24 is
// accepted only as 24:00:00 and yields the next day's midnight.
std::optional<std::int64_t> instant_of(std::int64_t year, std::int64_t month, std::int64_t day,
                                       std::int64_t hour, std::int64_t minute,
                                       std::int64_t second) {
  if (month < 1 || month > 12 || day < 1 || year < -271821 || year > 275760 ||
      day > days_in_month(year, static_cast<int>(month)) || hour < 0 || hour > 24 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || (hour == 24 && (minute != 0 || second != 0)))
    return std::nullopt;
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return (days * 86400 + hour * 3600 + minute * 60 + second) * 1000;
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
namespace {

// The zone of the local members: the one TZ names, else the system's, which is found again at
// most once a second (it follows /etc/localtime's links) so that a change shows within one.
const date::time_zone *local_zone() {
  static std::mutex mutex;
  static const date::time_zone *zone = nullptr;
  static std::string named;
  static std::chrono::steady_clock::time_point found_at;
  std::lock_guard lock(mutex);
  const char *tz = std::getenv("TZ");
  std::string name = tz ? tz : "";
  // POSIX allows a leading colon in TZ, as in ":Europe/Paris"; the zone database knows the name
  // without it.
  if (name.starts_with(':'))
    name.erase(0, 1);
  // A steady clock, so that setting the system time does not stretch or cut the one-second window.
  const auto now = std::chrono::steady_clock::now();
  // With TZ set, the zone is kept until the name changes; only the system zone expires. A null
  // zone is never reused, so a failed lookup is tried again on the next call.
  if (zone && name == named && (!name.empty() || now - found_at < std::chrono::seconds(1)))
    return zone;
  found_at = now;
  named = name;
  zone = nullptr;
  // Both lookups throw on failure. An unknown TZ name falls back to the system's zone, and null is
  // returned only if that fails too. The pointer belongs to the date library and must not be
  // deleted.
  try {
    zone = name.empty() ? date::current_zone() : date::locate_zone(name);
  } catch (...) {
    try {
      zone = date::current_zone();
    } catch (...) {
      zone = nullptr;
    }
  }
  return zone;
}

std::optional<date::sys_info> local_info(std::int64_t instant) {
  const date::time_zone *zone = local_zone();
  if (!zone)
    return std::nullopt;
  try {
    // Rounded down, so -1 ms falls in second -1, before the epoch, and not in second 0.
    return zone->get_info(date::sys_seconds(std::chrono::seconds(floor_div(instant, 1000))));
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace

// The offset is what must be added to UTC to get local time. Without zone data it is 0, so local
// time then equals UTC.
std::int64_t local_offset_ms(std::int64_t instant) {
  const auto info = local_info(instant);
  return info ? static_cast<std::int64_t>(info->offset.count()) * 1000 : 0;
}

std::int64_t instant_of_local(std::int64_t local) {
  // The offsets a day either side hold the one that applies (zones change at most once a day):
  // a local time both name (the hour a change repeats) is the earlier instant, one neither
  // names (the hour a change skips) takes the offset before the change, as JavaScript does.
  const std::int64_t before = local_offset_ms(local - ms_per_day);
  const std::int64_t after = local_offset_ms(local + ms_per_day);
  const std::int64_t early = local - before, late = local - after;
  // A guess holds if its own instant has the offset it assumed. Going from +1 to +2 hours at 01:00
  // UTC, local 02:30 gives 01:30 and 00:30 UTC; neither holds, and 01:30 is returned. Going back
  // from +2 to +1 at 01:00 UTC, both 00:30 and 01:30 hold, and 00:30 wins.
  const bool early_holds = local_offset_ms(early) == before;
  const bool late_holds = local_offset_ms(late) == after;
  if (early_holds && late_holds)
    return std::min(early, late);
  if (late_holds)
    return late;
  return early;
}

std::string local_zone_name(std::int64_t instant) {
  const date::time_zone *zone = local_zone();
  const auto info = local_info(instant);
  // The name agrees with the zero offset that local_offset_ms reports in the same case.
  if (!zone || !info)
    return "Coordinated Universal Time";
  const icu::UnicodeString id = icu::UnicodeString::fromUTF8(std::string(zone->name()));
  // createTimeZone hands over ownership, so the unique_ptr has to free the zone.
  std::unique_ptr<icu::TimeZone> icu_zone(icu::TimeZone::createTimeZone(id));
  // Whether the name is the daylight one is ICU's call, as it is in JavaScript.
  std::int32_t raw = 0, daylight = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The false argument says that the instant is UTC, not local wall time.
  icu_zone->getOffset(static_cast<UDate>(instant), false, raw, daylight, status);
  icu::UnicodeString name;
  icu_zone->getDisplayName(U_SUCCESS(status) ? daylight != 0 : info->save.count() != 0,
                           icu::TimeZone::LONG, icu::Locale::getUS(), name);
  std::string out;
  name.toUTF8String(out);
  return out;
}

std::optional<std::string_view> normalize_unit(std::string_view unit) {
  static constexpr std::pair<std::string_view, std::string_view> exact[] = {
      {"y", "year"},    {"Q", "quarter"}, {"M", "month"},       {"w", "week"},
      {"W", "isoWeek"}, {"d", "day"},     {"D", "date"},        {"h", "hour"},
      {"m", "minute"},  {"s", "second"},  {"ms", "millisecond"}};
  // The short forms are matched before lowering the case, since "M" and "m", "D" and "d", and "W"
  // and "w" name different units.
  for (const auto &[k, v] : exact)
    if (unit == k)
      return v;
  const std::string lower = ascii_lower(unit);
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"year", "year"},
      {"quarter", "quarter"},
      {"month", "month"},
      {"week", "week"},
      {"isoweek", "isoWeek"},
      {"day", "day"},
      {"date", "date"},
      {"hour", "hour"},
      {"minute", "minute"},
      {"second", "second"},
      {"millisecond", "millisecond"}};
  // Full names match in any case and with an optional plural: "Months" becomes "months" and gives
  // "month". The returned view points at a literal and stays valid.
  for (const auto &[k, v] : names)
    if (lower == k || lower == std::string(k) + "s")
      return v;
  if (lower == "ms")
    return "millisecond";
  return std::nullopt;
}

std::int64_t add_months(std::int64_t instant, std::int64_t months) {
  auto t = break_down(instant);
  // The bound keeps the month sum from overflowing and shuts out no reachable date, as ten million
  // months are over 800,000 years.
  if (!t || months > 1e7 || months < -1e7)
    return invalid_instant;
  // Months are counted from year 0 with January as 0, so one division carries across years;
  // floor_div keeps the month in 1 to 12 for negative years too.
  const std::int64_t index = t->year * 12 + (t->month - 1) + months;
  const std::int64_t year = floor_div(index, 12);
  const int month = static_cast<int>(index - year * 12) + 1;
  // The day is cut to the target month's length: 31 January plus one month is 28 February, or the
  // 29th in a leap year.
  const int day = std::min(t->day, days_in_month(year, month));
  auto base = instant_of(year, month, day, t->hour, t->minute, t->second);
  if (!base)
    return invalid_instant;
  const std::int64_t out = *base + t->millisecond;
  // instant_of checks the fields but not max_time, so the sum is tested again.
  return break_down(out) ? out : invalid_instant;
}

std::int64_t shift_instant(std::int64_t instant, std::string_view unit, double amount) {
  if (!break_down(instant))
    return invalid_instant;
  const auto u = normalize_unit(unit);
  // An unknown unit or a NaN amount leaves the instant as it was, whereas an invalid instant stays
  // invalid.
  if (!u || std::isnan(amount))
    return instant;
  std::int64_t out = instant;
  // A step longer than the whole calendar leaves it; checked before the sum can overflow.
  auto step = [&](std::int64_t count, std::int64_t length) {
    out = std::fabs(static_cast<double>(count) * static_cast<double>(length)) > 2e16
              ? invalid_instant
              : instant + count * length;
  };
  // Hours and smaller keep fractions down to the millisecond: 1.5 hours is 5400000 ms. Days and
  // weeks round to whole days, so 1.5 days moves by 2 and -1.5 by -2.
  auto fixed = [&](double length) { step(js_round(amount * length), 1); };
  if (*u == "year")
    return add_months(instant, abs_round(amount * 12));
  if (*u == "quarter")
    return add_months(instant, abs_round(amount * 3));
  if (*u == "month")
    return add_months(instant, abs_round(amount));
  if (*u == "week" || *u == "isoWeek")
    step(abs_round(amount * 7), ms_per_day);
  else if (*u == "day" || *u == "date")
    step(abs_round(amount), ms_per_day);
  else if (*u == "hour")
    fixed(3600000);
  else if (*u == "minute")
    fixed(60000);
  else if (*u == "second")
    fixed(1000);
  else
    fixed(1);
  return break_down(out) ? out : invalid_instant;
}

// Positive when a is later than b: from 15 January to 15 February the result is -1. Either instant
// being invalid gives NaN.
double month_difference(std::int64_t a, std::int64_t b) {
  auto ta = break_down(a), tb = break_down(b);
  if (!ta || !tb)
    return NAN;
  // Swaps so that the side with the larger day of the month is the one moved by whole months.
  // After the swap the test is false, so this recurses at most once.
  if (ta->day < tb->day)
    return -month_difference(b, a);
  const std::int64_t whole = (tb->year - ta->year) * 12 + (tb->month - ta->month);
  const std::int64_t anchor = add_months(a, whole);
  // At the calendar's ends the month before or after the anchor is no date to measure by.
  const std::int64_t anchor2 = add_months(a, b < anchor ? whole - 1 : whole + 1);
  if (anchor == invalid_instant || anchor2 == invalid_instant)
    return NAN;
  double adjust = 0;
  // The rest is a fraction of the month it lies in. For a = 16 January and b = 1 January, whole is
  // 0, the anchor is 16 January and anchor2 is 16 December, so adjust is -15/31 and the result
  // about 0.48.
  if (b - anchor < 0)
    adjust = static_cast<double>(b - anchor) / static_cast<double>(anchor - anchor2);
  else
    adjust = static_cast<double>(b - anchor) / static_cast<double>(anchor2 - anchor);
  const double r = -(static_cast<double>(whole) + adjust);
  // Turns -0, which the negation gives for equal instants, into plain 0.
  return r == 0 ? 0 : r;
}

std::int64_t start_of(std::int64_t instant, std::string_view unit) {
  auto t = break_down(instant);
  const auto u = normalize_unit(unit);
  if (!t || !u || *u == "millisecond")
    return instant;
  const std::int64_t day_start = floor_div(instant, ms_per_day) * ms_per_day;
  if (*u == "year")
    return *instant_of(t->year, 1, 1);
  // Steps back to the quarter's first month: August is 8 - 7 % 3 = 7, July.
  if (*u == "quarter")
    return *instant_of(t->year, t->month - (t->month - 1) % 3, 1);
  if (*u == "month")
    return *instant_of(t->year, t->month, 1);
  if (*u == "week")
    return day_start - t->weekday * ms_per_day;
  // Weeks start on Monday here: Monday goes back (1 + 6) % 7 = 0 days and Sunday (0 + 6) % 7 = 6.
  if (*u == "isoWeek")
    return day_start - ((t->weekday + 6) % 7) * ms_per_day;
  if (*u == "day" || *u == "date")
    return day_start;
  if (*u == "hour")
    return floor_div(instant, 3600000) * 3600000;
  if (*u == "minute")
    return floor_div(instant, 60000) * 60000;
  return floor_div(instant, 1000) * 1000;
}

std::int64_t end_of(std::int64_t instant, std::string_view unit) {
  const auto u = normalize_unit(unit);
  if (!break_down(instant) || !u || *u == "millisecond")
    return instant;
  const std::int64_t start = start_of(instant, unit);
  const std::string_view step = *u == "isoWeek" ? std::string_view("week") : *u;
  // The last unit of the calendar has no next start to step back from.
  const std::int64_t next = shift_instant(start, step, 1);
  // The end is the last millisecond before the next start: a day ends at 23:59:59.999, and a
  // month's length comes out of the shift itself.
  return next == invalid_instant ? instant : next - 1;
}

} // namespace selvor::script::dates
