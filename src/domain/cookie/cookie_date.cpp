/*
 * Reads the date of a cookie's Expires attribute by trying five patterns in turn. read_by walks a
 * pattern and lets the small readers eat matching text from the front of the view, filling a
 * Fields; to_instant then checks that the fields form a real date and turns them into
 * milliseconds. A failure in either step only moves on to the next attempt, and no value comes
 * back once all have failed.
 */
#include "domain/cookie/cookie_date.h"

#include "domain/text/blank.h"

#include <date/date.h>

#include <array>

namespace selvor {

namespace {

constexpr std::array<std::string_view, 7> weekday_names{
    "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
constexpr std::array<std::string_view, 12> month_names{
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// -1 marks a field that was not read; it works because no reader returns a negative number on
// success.
struct Fields {
  int weekday = -1;
  int year = -1;
  int month = -1;
  int day = -1;
  int hour = -1;
  int minute = -1;
  int second = -1;
};

// A full English name or its three-letter abbreviation, any case.
template <std::size_t N>
int read_name(std::string_view &in, const std::array<std::string_view, N> &names) {
  for (std::size_t i = 0; i < N; ++i) {
    // The full name is tried first, so "Sunday" is eaten whole; matching "Sun" first would leave
    // "day" behind and fail the next literal. Since both lengths are accepted, %a and %A read the
    // same texts.
    for (const std::size_t len : {names[i].size(), std::size_t{3}}) {
      if (in.size() >= len && iequals_ascii(in.substr(0, len), names[i].substr(0, len))) {
        in.remove_prefix(len);
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

// Takes at most max_digits and leaves the rest: "1994" read with 2 and 2 gives 19 and leaves "94".
// With too few digits it returns -1 and does not move the view. Callers ask for four digits at
// most, so the int cannot overflow.
int read_number(std::string_view &in, std::size_t min_digits, std::size_t max_digits) {
  std::size_t n = 0;
  int value = 0;
  while (n < max_digits && n < in.size() && in[n] >= '0' && in[n] <= '9') {
    value = value * 10 + (in[n] - '0');
    ++n;
  }
  if (n < min_digits)
    return -1;
  in.remove_prefix(n);
  return value;
}

// Accepts a sign, two digits, an optional colon and two digits, after any spaces: "+0530", "
// -08:00".
bool read_offset(std::string_view &in) {
  while (!in.empty() && in.front() == ' ')
    in.remove_prefix(1);
  if (in.empty() || (in.front() != '+' && in.front() != '-'))
    return false;
  in.remove_prefix(1);
  if (read_number(in, 2, 2) < 0)
    return false;
  if (!in.empty() && in.front() == ':')
    in.remove_prefix(1);
  return read_number(in, 2, 2) >= 0;
}

// Reads `in` by a strftime pattern; the whole text must be consumed.
std::optional<Fields> read_by(std::string_view in, std::string_view pattern) {
  // The view is this function's own copy, so a half-read text does not disturb the caller's next
  // attempt.
  Fields f;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Literal characters must match exactly, one for one: a space in the pattern takes a single
    // space.
    if (pattern[i] != '%') {
      if (in.empty() || in.front() != pattern[i])
        return std::nullopt;
      in.remove_prefix(1);
      continue;
    }
    int value = 0;
    // Steps onto the letter after "%", so a pattern must never end in a bare "%".
    switch (pattern[++i]) {
    case 'a':
    case 'A':
      value = f.weekday = read_name(in, weekday_names);
      break;
    case 'b':
      value = read_name(in, month_names);
      // The table counts from 0 and the calendar from 1: "Nov" is found at 10 and stored as 11. A
      // miss stays -1.
      f.month = value < 0 ? -1 : value + 1;
      break;
    case 'e':
      // A one-digit day may be padded with a blank, as in "Nov  6": the pattern's own space takes
      // the first blank and this takes the second.
      if (!in.empty() && in.front() == ' ')
        in.remove_prefix(1);
      value = f.day = read_number(in, 1, 2);
      break;
    case 'd':
      value = f.day = read_number(in, 1, 2);
      break;
    case 'Y':
      value = f.year = read_number(in, 4, 4);
      break;
    case 'y':
      value = read_number(in, 2, 2);
      // Two digits below 70 fall in the 2000s and the others in the 1900s: 69 gives 2069, 70 gives
      // 1970, 94 gives 1994.
      f.year = value < 0 ? -1 : value < 70 ? 2000 + value : 1900 + value;
      break;
    case 'H':
      value = f.hour = read_number(in, 1, 2);
      break;
    case 'M':
      value = f.minute = read_number(in, 1, 2);
      break;
    case 'S':
      value = f.second = read_number(in, 1, 2);
      break;
    case 'z':
      value = read_offset(in) ? 0 : -1;
      break;
    default:
      return std::nullopt;
    }
    if (value < 0)
      return std::nullopt;
  }
  // Leftover text refuses the pattern, so a date with a tail is not accepted on its first part
  // alone.
  if (!in.empty())
    return std::nullopt;
  return f;
}

std::optional<std::uint64_t> to_instant(const Fields &f) {
  using namespace std::chrono;
  // Second 60 is let through for leap seconds; the sum below carries it over, so 23:59:60 becomes
  // 00:00:00 of the next day.
  if (f.hour > 23 || f.minute > 59 || f.second > 60)
    return std::nullopt;
  const date::year_month_day ymd{date::year{f.year}, date::month{static_cast<unsigned>(f.month)},
                                 date::day{static_cast<unsigned>(f.day)}};
  // The readers only limit the number of digits, so day 0, day 45 or 30 February is caught here.
  if (!ymd.ok())
    return std::nullopt;
  const date::sys_days day{ymd};
  // Both sides count from Sunday as 0. A weekday that contradicts the date refuses it: 6 November
  // 1994 was a Sunday, so "Mon, 06 Nov 1994" fails.
  if (f.weekday >= 0 && date::weekday{day}.c_encoding() != static_cast<unsigned>(f.weekday)) {
    return std::nullopt;
  }
  const auto instant = day + hours(f.hour) + minutes(f.minute) + seconds(f.second);
  const auto ms = duration_cast<milliseconds>(instant.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

} // namespace

std::optional<std::uint64_t> parse_cookie_expires(std::string_view value) {
  const std::string_view full = trim_unicode(value);
  std::string_view shortened = full;
  // Drops a trailing zone name that no pattern has a place for: "08:49:37 GMT" becomes "08:49:37".
  // A text of letters alone shrinks to nothing and then fails every pattern.
  while (!shortened.empty()) {
    const char c = shortened.back();
    if (c != ' ' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      break;
    shortened.remove_suffix(1);
  }
  shortened = trim_unicode(shortened);
  // "Sun, 06-Nov-1994" fails the second pattern, where %y takes "19" and the next character is "9"
  // instead of a space; the third pattern reads it.
  static constexpr std::string_view formats[] = {"%a, %d %b %Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S",
                                                 "%a, %d-%b-%Y %H:%M:%S", "%a %b %e %H:%M:%S %Y",
                                                 "%a, %d %b %Y %H:%M:%S%z"};
  for (const auto format : formats) {
    for (const auto text : {full, shortened}) {
      if (const auto fields = read_by(text, format)) {
        // A text that fits a pattern but is no real date does not end the search; the remaining
        // patterns still get their turn.
        if (const auto instant = to_instant(*fields))
          return instant;
      }
    }
  }
  return std::nullopt;
}

} // namespace selvor
