/*
 * Turns script values and date texts into UTC instants in milliseconds, and instants back into
 * text. Reading tries one grammar after another over a Cursor; a form that does not fit answers
 * invalid_instant, which is both the signal to try the next form and the final result for
 * unreadable input. Writing breaks an instant into calendar fields, expands the locale's long
 * forms and then replaces moment tokens from left to right. Reading by a pattern shares that
 * expansion and the token table, so the table's order matters in both directions.
 */
#include "script/moment/date_text.h"

#include "script/moment/date_model.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/run/value_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace selvor::script::dates {

namespace {

using scrivel::Dynamic;
using scrivel::Kind;

// Indexed by month minus one. The first three letters double as the short name, both when writing
// MMM and when recognising a month in a text, so they must stay distinct.
constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Indexed by DateTime::weekday, so Sunday has to stay first.
constexpr std::array<std::string_view, 7> weekday_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

namespace {

// A read position over a text it does not own; the text must outlive it. The position never passes
// the end, which with_time relies on when it takes the rest with substr, since substr throws
// beyond the end.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool done() const { return i >= s.size(); }
  // The NUL at the end matches no character the parsers look for, so they can test the next
  // character without a bounds check of their own.
  char peek() const { return i < s.size() ? s[i] : '\0'; }
  bool eat(char c) {
    if (peek() != c)
      return false;
    ++i;
    return true;
  }
  // Exactly n digits.
  std::optional<std::int64_t> digits(std::size_t n) {
    // A failed read leaves the position where it was: the digits are checked in place and the
    // position moves only once all n are good.
    if (i + n > s.size())
      return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9')
        return std::nullopt;
      v = v * 10 + (c - '0');
    }
    i += n;
    return v;
  }
  // One or two digits.
  std::optional<std::int64_t> one_or_two_digits(bool &short_field) {
    // Only the second character is examined here; if the first is not a digit, the call to digits
    // fails. A third digit is left for the caller to trip over. short_field means something only
    // when a value comes back.
    const bool two = i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9';
    short_field = !two;
    return digits(two ? 2 : 1);
  }
};

// The offset after a time: Z, +HH, +HHmm, +HH:mm; minutes east of UTC.
std::optional<std::int64_t> read_offset(Cursor &c) {
  // On failure the cursor may already stand past spaces or a sign, so a caller that wants to go on
  // after a failure needs a cursor of its own, as parse_with_format has.
  while (c.peek() == ' ')
    ++c.i;
  if (c.eat('Z') || c.eat('z'))
    return 0;
  const char sign = c.peek();
  if (sign != '+' && sign != '-')
    return std::nullopt;
  ++c.i;
  auto h = c.digits(2);
  if (!h)
    return std::nullopt;
  std::int64_t m = 0;
  c.eat(':');
  // Minutes are optional, so "+02", "+0200" and "+02:00" all give 120.
  if (auto mm = c.digits(2))
    m = *mm;
  // The sign covers hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330, not -270.
  return (sign == '-' ? -1 : 1) * (*h * 60 + m);
}

// moment's ISO 8601 forms: YYYY-MM-DD, YYYY-MM, ±YYYYYY-MM-DD, a time after T or a space.
std::int64_t parse_iso(std::string_view text, bool days_roll) {
  Cursor c{text};
  std::int64_t year = 0;
  // A signed year must have exactly six digits, so "+2024-01-05" is not read here.
  if (c.peek() == '+' || c.peek() == '-') {
    const bool negative = c.peek() == '-';
    ++c.i;
    auto y = c.digits(6);
    if (!y)
      return invalid_instant;
    year = negative ? -*y : *y;
  } else {
    auto y = c.digits(4);
    if (!y)
      return invalid_instant;
    year = *y;
  }
  std::int64_t month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
  // The hyphen is required, so a bare "2024" fails here and is picked up at the end of
  // parse_date_text.
  if (!c.eat('-'))
    return invalid_instant;
  // A month or day of one digit ("2024-1-5") is read too, as moment and Date read it; with a
  // "T" after it neither of them reads the text, so it stays invalid.
  bool short_month = false, short_day = false;
  auto m = c.one_or_two_digits(short_month);
  if (!m)
    return invalid_instant;
  month = *m;
  // Without a second hyphen the day stays 1: "2024-03" is 1 March.
  if (c.eat('-')) {
    auto d = c.one_or_two_digits(short_day);
    if (!d)
      return invalid_instant;
    day = *d;
  }
  std::int64_t offset = 0;
  if ((short_month || short_day) && (c.peek() == 'T' || c.peek() == 't'))
    return invalid_instant;
  // The hour alone is enough after the separator. Minutes, seconds and the fraction are each
  // looked for only when the part before them was there.
  if (c.peek() == 'T' || c.peek() == 't' || c.peek() == ' ') {
    ++c.i;
    auto h = c.digits(2);
    if (!h)
      return invalid_instant;
    hour = *h;
    if (c.eat(':')) {
      auto mi = c.digits(2);
      if (!mi)
        return invalid_instant;
      minute = *mi;
      if (c.eat(':')) {
        auto s = c.digits(2);
        if (!s)
          return invalid_instant;
        second = *s;
        if (c.eat('.') || c.eat(',')) {
          std::size_t n = 0;
          double fraction = 0, scale = 0.1;
          while (!c.done() && c.peek() >= '0' && c.peek() <= '9') {
            fraction += (c.peek() - '0') * scale;
            scale /= 10;
            ++c.i;
            ++n;
          }
          if (n == 0)
            return invalid_instant;
          // Adding decimal digits as doubles can land just under the true value, so that .123
          // might come to 122.9999 ms; the small nudge keeps floor from losing a millisecond.
          // Digits past the third are cut, not rounded: .9999 gives 999.
          ms = static_cast<std::int64_t>(std::floor(fraction * 1000 + 1e-9));
        }
      }
    }
    // An offset is accepted only after a time. A date followed directly by "Z" reaches the end
    // check below with text left over and is invalid.
    if (!c.done()) {
      auto o = read_offset(c);
      if (!o)
        return invalid_instant;
      offset = *o;
    }
  }
  if (!c.done())
    return invalid_instant;
  auto base = instant_of(year, month, day, hour, minute, second);
  // Date reads any day up to 31 and rolls a day past the month's end into the next month
  // ("2024-02-30" is 1 March); moment calls it invalid.
  if (!base && days_roll && day >= 29 && day <= 31)
    if (auto first = instant_of(year, month, 1, hour, minute, second))
      base = *first + (day - 1) * ms_per_day;
  if (!base)
    return invalid_instant;
  // The offset is minutes east of UTC, so it is subtracted: 10:30+02:00 is 08:30Z.
  return *base + ms - offset * 60000;
}

// RFC 2822: "Fri, 05 Jan 2024 10:30:00 GMT", "5 Jan 2024 10:30 +0200".
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A date's optional time (H:MM or HH:MM, seconds optional) and zone, in the forms Date reads
// beside ISO and RFC 2822. No zone is UTC, as every zoneless form here; a day past the month's
// end rolls into the next, as Date does in these forms.
std::int64_t with_time(Cursor &c, std::int64_t year, std::int64_t month, std::int64_t day) {
  auto skip_spaces = [&] {
    while (c.peek() == ' ')
      ++c.i;
  };
  skip_spaces();
  std::int64_t hour = 0, minute = 0, second = 0;
  // A digit here can only begin a time, so once one is seen the colon and two minute digits are
  // required. Without a digit the time stays midnight and the rest is taken as the zone.
  if (is_digit(c.peek())) {
    bool short_field = false;
    auto h = c.one_or_two_digits(short_field);
    if (!h || !c.eat(':'))
      return invalid_instant;
    auto mi = c.digits(2);
    if (!mi)
      return invalid_instant;
    hour = *h;
    minute = *mi;
    if (c.eat(':')) {
      auto sec = c.digits(2);
      if (!sec)
        return invalid_instant;
      second = *sec;
    }
    skip_spaces();
  }
  const std::string_view zone = c.s.substr(c.i);
  std::int64_t offset = 0;
  // The named zones are compared with the whole remaining text and the cursor is not moved, so
  // text after them makes the comparison fail. Only the numeric offset needs the check that
  // nothing follows it.
  if (!(zone.empty() || zone == "GMT" || zone == "UT" || zone == "UTC" || zone == "Z")) {
    auto o = read_offset(c);
    if (!o || !c.done())
      return invalid_instant;
    offset = *o;
  }
  // The calendar lookup below is made for the first of the month and cannot judge the day, so its
  // range is checked here. "31 Feb 2023" then becomes 1 February plus 30 days, which is 3 March.
  if (month < 1 || month > 12 || day < 1 || day > 31)
    return invalid_instant;
  auto base = instant_of(year, month, 1, hour, minute, second);
  if (!base)
    return invalid_instant;
  return *base + (day - 1) * 86400000 - offset * 60000;
}

std::int64_t parse_rfc2822(std::string_view text) {
  Cursor c{text};
  auto skip_spaces = [&] {
    while (c.peek() == ' ')
      ++c.i;
  };
  // The weekday must be one of the seven short names in this exact case, but it is not compared
  // with the date: "Mon, 05 Jan 2024" reads although that day was a Friday.
  if (text.size() > 4 && text[3] == ',') {
    bool known = false;
    for (auto w : weekday_names)
      known = known || text.substr(0, 3) == w.substr(0, 3);
    if (!known)
      return invalid_instant;
    c.i = 4;
  }
  skip_spaces();
  std::int64_t day = 0;
  std::size_t n = 0;
  while (n < 2 && c.peek() >= '0' && c.peek() <= '9') {
    day = day * 10 + (c.peek() - '0');
    ++c.i;
    ++n;
  }
  if (n == 0)
    return invalid_instant;
  skip_spaces();
  std::int64_t month = 0;
  // Only a three-letter name fits here. In "5 January 2024" the first three letters match, the
  // year then fails on "uary", and parse_month_first gets its turn with the full name.
  for (std::size_t k = 0; k < month_names.size(); ++k)
    if (c.s.substr(c.i, 3) == month_names[k].substr(0, 3))
      month = static_cast<std::int64_t>(k) + 1;
  if (month == 0)
    return invalid_instant;
  c.i += 3;
  skip_spaces();
  auto year = c.digits(4);
  if (!year)
    return invalid_instant;
  return with_time(c, *year, month, day);
}

// "March 7, 2024", "Mar 7 2024 10:00" and "7 March 2024", after an optional weekday ("Thu, ",
// "Thursday ").
std::int64_t parse_month_first(std::string_view text) {
  Cursor c{text};
  auto lower = [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); };
  // Compares three letters without regard to case and does not move the cursor. skip_word then
  // passes whatever letters remain, so "Sep", "Sept" and "September" are all month 9.
  auto word_at = [&](std::string_view name) {
    if (c.i + 3 > c.s.size())
      return false;
    for (std::size_t k = 0; k < 3; ++k)
      if (lower(c.s[c.i + k]) != lower(name[k]))
        return false;
    return true;
  };
  auto skip_word = [&] {
    while (c.peek() >= 'A' && lower(c.peek()) >= 'a' && lower(c.peek()) <= 'z')
      ++c.i;
  };
  // Commas count as spaces, which lets "Mar 7, 2024" and "Mar 7 2024" take the same path.
  auto skip_spaces = [&] {
    while (c.peek() == ' ' || c.peek() == ',')
      ++c.i;
  };
  // No weekday shares its first three letters with a month, so looking for a weekday first cannot
  // swallow a month name.
  for (auto w : weekday_names)
    if (word_at(w)) {
      skip_word();
      skip_spaces();
      break;
    }
  // "7 March 2024": the day before the month.
  bool short_field = false;
  std::optional<std::int64_t> day;
  if (is_digit(c.peek())) {
    day = c.one_or_two_digits(short_field);
    skip_spaces();
  }
  std::int64_t month = 0;
  for (std::size_t k = 0; k < month_names.size() && month == 0; ++k)
    if (word_at(month_names[k]))
      month = static_cast<std::int64_t>(k) + 1;
  if (month == 0)
    return invalid_instant;
  skip_word();
  skip_spaces();
  // The day is read after the month only if none stood before it; a text with neither is invalid.
  if (!day)
    day = c.one_or_two_digits(short_field);
  if (!day)
    return invalid_instant;
  skip_spaces();
  auto year = c.digits(4);
  // A fifth digit would otherwise be taken by with_time as the start of an hour, so a year run
  // together with more digits is refused here.
  if (!year || is_digit(c.peek()))
    return invalid_instant;
  return with_time(c, *year, month, *day);
}

// "2024/03/07" and "03/07/2024" (month first).
std::int64_t parse_slashed(std::string_view text) {
  Cursor c{text};
  bool short_field = false;
  if (text.size() > 4 && text[4] == '/') {
    auto year = c.digits(4);
    c.eat('/');
    auto month = c.one_or_two_digits(short_field);
    if (!year || !month || !c.eat('/'))
      return invalid_instant;
    auto day = c.one_or_two_digits(short_field);
    if (!day)
      return invalid_instant;
    return with_time(c, *year, *month, *day);
  }
  // The first number is the month and is never reinterpreted: "13/07/2024" fails the month check
  // in with_time and is not read as 13 July.
  auto month = c.one_or_two_digits(short_field);
  if (!month || !c.eat('/'))
    return invalid_instant;
  auto day = c.one_or_two_digits(short_field);
  if (!day || !c.eat('/'))
    return invalid_instant;
  auto year = c.digits(4);
  if (!year || is_digit(c.peek()))
    return invalid_instant;
  return with_time(c, *year, *month, *day);
}

} // namespace

// The first form that reads the text wins. days_roll reaches only the ISO form, since the three
// others go through with_time, which rolls a day past the month's end in any case. The last step
// can dereference at once because 1 January exists in years 0 to 9999.
std::int64_t parse_date_text(std::string_view raw, bool days_roll) {
  const std::string_view text = trim_unicode(raw);
  if (std::int64_t t = parse_iso(text, days_roll); t != invalid_instant)
    return t;
  if (std::int64_t t = parse_rfc2822(text); t != invalid_instant)
    return t;
  if (std::int64_t t = parse_month_first(text); t != invalid_instant)
    return t;
  if (std::int64_t t = parse_slashed(text); t != invalid_instant)
    return t;
  // A year alone, as Date reads it.
  if (text.size() == 4 &&
      std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return *instant_of(std::stoll(std::string(text)), 1, 1);
  return invalid_instant;
}

// A unit value means the present moment while a JavaScript null is the invalid date, so the two
// must be told apart. Kinds not handled here also end as the invalid date.
std::int64_t parse_date_input(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_unit())
    return now_ms();
  // Past Date's range (8.64e15 ms either side of 1970) a time number is the Invalid Date, as
  // JavaScript clips it, whether the number reached us as an integer or as a float.
  if (v.is_int()) {
    const std::int64_t x = v.as_int();
    return x > max_time || x < -max_time ? invalid_instant : x;
  }
  if (v.is_float()) {
    const double x = v.as_float();
    // The range test has to come before the cast, because converting NaN or a double too large for
    // the integer is undefined in C++. The cast itself drops the fraction toward zero, so -1.9
    // becomes -1.
    if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(max_time))
      return invalid_instant;
    return static_cast<std::int64_t>(std::trunc(x));
  }
  if (is_js_null(v))
    return invalid_instant;
  if (v.is(Kind::array)) {
    const auto &a = v.as_array();
    // Defaults for year, month counted from 0, day, hour, minute, second and millisecond. Parts
    // missing at the end keep these, so [2024] is 1 January 2024, and elements after the seventh
    // are ignored.
    std::int64_t parts[7] = {1970, 0, 1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < a.size() && i < 7; ++i) {
      const double x = moment_number(a[i]);
      // A part this large puts the date past the calendar whatever the others are.
      if (!std::isfinite(x) || std::fabs(x) > 1e16)
        return invalid_instant;
      parts[i] = static_cast<std::int64_t>(std::trunc(x));
    }
    if (a.empty())
      return now_ms();
    // The array's month starts at 0 and the calendar's at 1, so [2024, 1, 29] is 29 February.
    // Parts that name no real date give the invalid date and do not roll over.
    auto base = instant_of(parts[0], parts[1] + 1, parts[2], parts[3], parts[4], parts[5]);
    if (!base || parts[3] == 24)
      return invalid_instant;
    // Milliseconds are simply added, so 1500 carries a second and a half into the result.
    return *base + parts[6];
  }
  if (v.is_string())
    return parse_date_text(v.as_string().view());
  return invalid_instant;
}

double moment_number(const Dynamic &value) { return js_number_of(value); }

// Each unit is rounded on its own from the full distance, and the limits are tested from the
// smallest up. 89 seconds round to 1 minute and give "a minute", 90 round to 2 and give "2
// minutes". At 45 minutes the hours already round to 1, so no range falls between two branches.
std::string relative_text(std::int64_t delta, bool without_suffix) {
  // Taken as a double so that even the most negative integer has a magnitude; negating it as an
  // integer would overflow.
  const double ms = std::fabs(static_cast<double>(delta));
  auto round = [](double x) { return static_cast<std::int64_t>(std::floor(x + 0.5)); };
  const std::int64_t seconds = round(ms / 1000), minutes = round(ms / 60000),
                     hours = round(ms / 3600000), days = round(ms / 86400000);
  // The Gregorian calendar repeats after 400 years, which are 146097 days and 4800 months, so this
  // is the distance in average months. 26 days come to about 0.85 and round to "a month".
  const double month_count = ms / 86400000 * 4800 / 146097;
  const std::int64_t months = round(month_count), years = round(month_count / 12);
  std::string text;
  if (seconds <= 44)
    text = "a few seconds";
  else if (minutes <= 1)
    text = "a minute";
  else if (minutes < 45)
    text = fmt::format("{} minutes", minutes);
  else if (hours <= 1)
    text = "an hour";
  else if (hours < 22)
    text = fmt::format("{} hours", hours);
  else if (days <= 1)
    text = "a day";
  else if (days < 26)
    text = fmt::format("{} days", days);
  else if (months <= 1)
    text = "a month";
  else if (months < 11)
    text = fmt::format("{} months", months);
  else if (years <= 1)
    text = "a year";
  else
    text = fmt::format("{} years", years);
  if (without_suffix)
    return text;
  // A positive delta lies in the future. Zero falls on the other side and reads "a few seconds
  // ago".
  return delta > 0 ? "in " + text : text + " ago";
}

namespace {

// The width counts digits only and the sign comes on top: -5 at width 4 is "-0005". force_sign
// adds a plus to zero and positive numbers.
std::string zero_fill(std::int64_t n, int width, bool force_sign = false) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : force_sign ? "+" : "";
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  return out + digits;
}

std::string ordinal(std::int64_t n) {
  const std::int64_t b = n % 10;
  // The tens digit decides first, so 11, 12, 13 and 111 take "th" while 21 takes "st" and 102
  // takes "nd".
  const char *suffix = (n % 100) / 10 == 1 ? "th"
                       : b == 1            ? "st"
                       : b == 2            ? "nd"
                       : b == 3            ? "rd"
                                           : "th";
  return std::to_string(n) + suffix;
}

// The locale week of moment's English locale (weeks start on Sunday, the week of January 1st
// is the first) or the ISO week (Monday, the week of January 4th).
struct Week {
  // The year the week belongs to, which near 1 January can differ from the calendar year of the
  // day.
  std::int64_t year;
  int week;
};
// Gives the days from 1 January to the start of week 1, negative when that week begins in the old
// year. dow is the first weekday; 7 + dow - doy is the January day that always lies in week 1: the
// 1st for (0, 6), the 4th for ISO (1, 4). In ISO 2021, 4 January is a Monday, so the result is 3;
// in 2025 it is a Saturday, so the result is -2.
int first_week_offset(std::int64_t year, int dow, int doy) {
  const int fwd = 7 + dow - doy;
  const std::int64_t jan = days_from_civil(year, 1, static_cast<unsigned>(fwd));
  // Day 0 of the count, 1 January 1970, was a Thursday, hence a shift by 4. Adding 11 instead also
  // keeps the sum positive for dates before 1970, where the remainder is negative.
  const int weekday = static_cast<int>(((jan % 7) + 11) % 7);
  return -((7 + weekday - dow) % 7) + fwd - 1;
}
// Measures from the start of this year's week 1 to the start of the next one's, which is a whole
// number of weeks. ISO 2026 gives (365 + 3 + 3) / 7 = 53.
int weeks_in_year(std::int64_t year, int dow, int doy) {
  const int days = is_leap_year(year) ? 366 : 365;
  return (days - first_week_offset(year, dow, doy) + first_week_offset(year + 1, dow, doy)) / 7;
}
Week week_of_year(const DateTime &t, int dow, int doy) {
  const int offset = first_week_offset(t.year, dow, doy);
  // The floor matters for days before week 1, where integer division would round up to zero. 1
  // January 2021 in ISO weeks has offset 3, so floor(-3 / 7) + 1 is week 0, which becomes week 53
  // of 2020 below.
  const int week = static_cast<int>(std::floor((t.day_of_year - offset - 1) / 7.0)) + 1;
  if (week < 1)
    return {t.year - 1, week + weeks_in_year(t.year - 1, dow, doy)};
  // The last days of December may already belong to the next year: 30 December 2024 comes out as
  // ISO week 53 of a 52-week year and so is week 1 of 2025.
  if (week > weeks_in_year(t.year, dow, doy))
    return {t.year + 1, week - weeks_in_year(t.year, dow, doy)};
  return {t.year, week};
}

// Compares whole tokens, so unlike the search in expand_long_forms the order of this table does
// not matter. A token not listed gives an empty view.
std::string_view long_form(std::string_view token) {
  static constexpr std::pair<std::string_view, std::string_view> forms[] = {
      {"LTS", "h:mm:ss A"},
      {"LT", "h:mm A"},
      {"LLLL", "dddd, MMMM D, YYYY h:mm A"},
      {"LLL", "MMMM D, YYYY h:mm A"},
      {"LL", "MMMM D, YYYY"},
      {"L", "MM/DD/YYYY"},
      {"llll", "ddd, MMM D, YYYY h:mm A"},
      {"lll", "MMM D, YYYY h:mm A"},
      {"ll", "MMM D, YYYY"},
      {"l", "M/D/YYYY"}};
  for (const auto &[k, v] : forms)
    if (token == k)
      return v;
  return {};
}

// moment's tokens, longest first where one is the prefix of another.
constexpr std::string_view tokens[] = {
    "YYYYYY",   "YYYYY",   "YYYY",   "YY",    "Y",    "gggg",  "gg",   "GGGG",  "GG",  "Qo",
    "Q",        "MMMM",    "MMM",    "MM",    "Mo",   "M",     "DDDD", "DDDo",  "DDD", "DD",
    "Do",       "D",       "dddd",   "ddd",   "dd",   "do",    "d",    "E",     "e",   "wo",
    "ww",       "w",       "Wo",     "WW",    "W",    "Hmmss", "Hmm",  "hmmss", "hmm", "HH",
    "H",        "hh",      "h",      "kk",    "k",    "mm",    "m",    "ss",    "s",   "SSSSSSSSS",
    "SSSSSSSS", "SSSSSSS", "SSSSSS", "SSSSS", "SSSS", "SSS",   "SS",   "S",     "zz",  "z",
    "ZZ",       "Z",       "X",      "x",     "A",    "a"};

// Needs fields that break_down produced, because month and weekday index the name tables
// unchecked. The instant is used only by the tokens X and x, which write the raw time.
std::string render(std::string_view token, const DateTime &t, std::int64_t instant) {
  // Hours 0 and 12 are both written as 12, and 13 as 1.
  const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const std::string_view month = month_names[static_cast<std::size_t>(t.month - 1)];
  const std::string_view weekday = weekday_names[static_cast<std::size_t>(t.weekday)];
  if (token == "YYYYYY")
    return zero_fill(t.year, 6, true);
  if (token == "YYYYY")
    return zero_fill(t.year, 5);
  if (token == "YYYY")
    return zero_fill(t.year, 4);
  // The second remainder keeps negative years in 0 to 99: year -5 gives 95.
  if (token == "YY")
    return zero_fill(((t.year % 100) + 100) % 100, 2);
  if (token == "Y")
    return t.year <= 9999 ? zero_fill(t.year, 4) : "+" + std::to_string(t.year);
  if (token == "gggg" || token == "gg") {
    const Week w = week_of_year(t, 0, 6);
    return token == "gg" ? zero_fill(((w.year % 100) + 100) % 100, 2) : zero_fill(w.year, 4);
  }
  if (token == "GGGG" || token == "GG") {
    const Week w = week_of_year(t, 1, 4);
    return token == "GG" ? zero_fill(((w.year % 100) + 100) % 100, 2) : zero_fill(w.year, 4);
  }
  const int quarter = (t.month + 2) / 3;
  if (token == "Qo")
    return ordinal(quarter);
  if (token == "Q")
    return std::to_string(quarter);
  if (token == "MMMM")
    return std::string(month);
  if (token == "MMM")
    return std::string(month.substr(0, 3));
  if (token == "MM")
    return zero_fill(t.month, 2);
  if (token == "Mo")
    return ordinal(t.month);
  if (token == "M")
    return std::to_string(t.month);
  if (token == "DDDD")
    return zero_fill(t.day_of_year, 3);
  if (token == "DDDo")
    return ordinal(t.day_of_year);
  if (token == "DDD")
    return std::to_string(t.day_of_year);
  if (token == "DD")
    return zero_fill(t.day, 2);
  if (token == "Do")
    return ordinal(t.day);
  if (token == "D")
    return std::to_string(t.day);
  if (token == "dddd")
    return std::string(weekday);
  if (token == "ddd")
    return std::string(weekday.substr(0, 3));
  if (token == "dd")
    return std::string(weekday.substr(0, 2));
  if (token == "do")
    return ordinal(t.weekday);
  if (token == "d" || token == "e")
    return std::to_string(t.weekday);
  if (token == "E")
    return std::to_string(t.weekday == 0 ? 7 : t.weekday);
  if (token == "w" || token == "ww" || token == "wo") {
    const int w = week_of_year(t, 0, 6).week;
    return token == "ww" ? zero_fill(w, 2) : token == "wo" ? ordinal(w) : std::to_string(w);
  }
  if (token == "W" || token == "WW" || token == "Wo") {
    const int w = week_of_year(t, 1, 4).week;
    return token == "WW" ? zero_fill(w, 2) : token == "Wo" ? ordinal(w) : std::to_string(w);
  }
  if (token == "Hmmss")
    return std::to_string(t.hour) + zero_fill(t.minute, 2) + zero_fill(t.second, 2);
  if (token == "Hmm")
    return std::to_string(t.hour) + zero_fill(t.minute, 2);
  if (token == "hmmss")
    return std::to_string(h12) + zero_fill(t.minute, 2) + zero_fill(t.second, 2);
  if (token == "hmm")
    return std::to_string(h12) + zero_fill(t.minute, 2);
  if (token == "HH")
    return zero_fill(t.hour, 2);
  if (token == "H")
    return std::to_string(t.hour);
  if (token == "hh")
    return zero_fill(h12, 2);
  if (token == "h")
    return std::to_string(h12);
  // This clock runs from 1 to 24, so midnight is 24 and not 0.
  if (token == "kk")
    return zero_fill(t.hour == 0 ? 24 : t.hour, 2);
  if (token == "k")
    return std::to_string(t.hour == 0 ? 24 : t.hour);
  if (token == "mm")
    return zero_fill(t.minute, 2);
  if (token == "m")
    return std::to_string(t.minute);
  if (token == "ss")
    return zero_fill(t.second, 2);
  if (token == "s")
    return std::to_string(t.second);
  if (token[0] == 'S') {
    // Fractions of the second to as many digits as the token has.
    std::string digits = zero_fill(t.millisecond, 3) + std::string(9, '0');
    return digits.substr(0, token.size());
  }
  if (token == "zz" || token == "z")
    return "UTC";
  if (token == "ZZ")
    return "+0000";
  if (token == "Z")
    return "+00:00";
  // Rounds down for times before 1970 as well: -1 ms is second -1, where plain division would give
  // 0. -1000 ms is still exactly -1.
  if (token == "X")
    return std::to_string(instant >= 0 ? instant / 1000 : -((-instant + 999) / 1000));
  if (token == "x")
    return std::to_string(instant);
  if (token == "A")
    return t.hour < 12 ? "AM" : "PM";
  if (token == "a")
    return t.hour < 12 ? "am" : "pm";
  return std::string(token);
}

// The pattern with its long forms (L, LT...) spelled out, as moment expands them first.
std::string expand_long_forms(std::string_view pattern) {
  std::string current(pattern);
  // The long forms contain neither L nor l, so after a pass that expanded something the next finds
  // nothing new and ends the loop.
  for (int pass = 0; pass < 3; ++pass) {
    std::string out;
    bool changed = false;
    for (std::size_t i = 0; i < current.size();) {
      // Bracketed text is copied with its brackets, so that "[Last]" is not expanded at its L and
      // format_moment can still see it as literal. A bracket with another opening one before its
      // close is an ordinary character, so in "[[a]" only "[a]" is protected.
      if (current[i] == '[') {
        const std::size_t close = current.find(']', i + 1);
        const std::size_t open = current.find('[', i + 1);
        if (close != std::string::npos && (open == std::string::npos || open > close)) {
          out += current.substr(i, close - i + 1);
          i = close + 1;
          continue;
        }
      }
      const std::string_view rest = std::string_view(current).substr(i);
      std::string_view found;
      // Longer names come before their prefixes. With LT tried first, "LTS" would turn into the
      // form without seconds and leave an S behind to be read as a token.
      for (std::string_view t : {"LTS", "LT", "LLLL", "LLL", "LL", "L", "llll", "lll", "ll", "l"})
        if (rest.starts_with(t)) {
          found = t;
          break;
        }
      if (!found.empty()) {
        out += long_form(found);
        i += found.size();
        changed = true;
      } else {
        out += current[i++];
      }
    }
    current = std::move(out);
    if (!changed)
      break;
  }
  return current;
}

} // namespace

// The instant is checked before the pattern is looked at, so an instant without a calendar date
// gives "Invalid date" even for an empty pattern.
std::string format_moment(std::int64_t instant, std::string_view raw_pattern) {
  auto t = break_down(instant);
  if (!t)
    return "Invalid date";
  const std::string pattern = expand_long_forms(raw_pattern);
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '[') {
      const std::size_t close = pattern.find(']', i + 1);
      const std::size_t open = pattern.find('[', i + 1);
      if (close != std::string::npos && (open == std::string::npos || open > close)) {
        out += pattern.substr(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
    }
    // A backslash makes the next character literal and is dropped itself. At the end of the
    // pattern it has nothing to escape and is written out.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    const std::string_view rest = std::string_view(pattern).substr(i);
    std::string_view token;
    // The first match is taken, so this relies on longer tokens standing before their prefixes: if
    // MMM came before MMMM, March would be written as "Mar3". Characters that begin no token are
    // copied one byte at a time.
    for (std::string_view t2 : tokens)
      if (rest.starts_with(t2)) {
        token = t2;
        break;
      }
    if (token.empty()) {
      out += pattern[i++];
      continue;
    }
    out += render(token, *t, instant);
    i += token.size();
  }
  return out;
}

std::string calendar_text(std::int64_t instant, std::int64_t reference) {
  if (!break_down(instant) || !break_down(reference))
    return "Invalid date";
  // Counts days from the start of the reference's UTC day, not from its time. With a reference of
  // 7 March 15:00, 6 March 23:00 is about -0.04 and so yesterday; midnight at the start of 6 March
  // is exactly -1 and still yesterday.
  const double diff =
      static_cast<double>(instant - start_of(reference, "day")) / static_cast<double>(ms_per_day);
  const char *pattern = diff < -6   ? "L"
                        : diff < -1 ? "[Last] dddd [at] LT"
                        : diff < 0  ? "[Yesterday at] LT"
                        : diff < 1  ? "[Today at] LT"
                        : diff < 2  ? "[Tomorrow at] LT"
                        : diff < 7  ? "dddd [at] LT"
                                    : "L";
  return format_moment(instant, pattern);
}

std::optional<std::string> iso_text(std::int64_t instant) {
  auto t = break_down(instant);
  if (!t)
    return std::nullopt;
  // Years outside 0 to 9999 take a sign and six digits, as ISO text in JavaScript does: year 10000
  // starts "+010000-01-01".
  const std::string year =
      t->year >= 0 && t->year <= 9999 ? zero_fill(t->year, 4) : zero_fill(t->year, 6, true);
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, t->month, t->day, t->hour,
                     t->minute, t->second, t->millisecond);
}

namespace {

// "GMT-0500 (Eastern Standard Time)": the local offset at the instant and the zone's name.
std::string zone_text(std::int64_t instant) {
  const std::int64_t offset = local_offset_ms(instant) / 60000;
  // The sign is taken off first, because division and remainder would otherwise each carry it:
  // -300 minutes must be written as "-0500".
  const std::int64_t magnitude = offset < 0 ? -offset : offset;
  return fmt::format("GMT{}{:02}{:02} ({})", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60,
                     local_zone_name(instant));
}

} // namespace

std::string date_string(std::int64_t instant) {
  if (!break_down(instant))
    return "Invalid Date";
  // The formatter knows only UTC, so the instant is moved by the local offset to make it show
  // local fields. The zone text takes the unmoved instant and is added after formatting, since
  // letters in a zone's name would be read as tokens.
  return format_moment(instant + local_offset_ms(instant), "ddd MMM DD YYYY HH:mm:ss ") +
         zone_text(instant);
}

std::string time_string(std::int64_t instant) {
  if (!break_down(instant))
    return "Invalid Date";
  return format_moment(instant + local_offset_ms(instant), "HH:mm:ss ") + zone_text(instant);
}

std::string utc_string(std::int64_t instant) {
  if (!break_down(instant))
    return "Invalid Date";
  // The brackets are needed: a bare GMT would have its M replaced by the month number.
  return format_moment(instant, "ddd, DD MMM YYYY HH:mm:ss [GMT]");
}

int iso_week(const DateTime &t) { return week_of_year(t, 1, 4).week; }

// Walks the format and lets each token search the text from where the last successful one stopped.
// Other format characters are not compared with the text, so "YYYY-MM-DD" also reads "2024/03/07".
// A token that finds nothing is passed over, and the collected parts become an instant only at the
// end.
std::int64_t parse_with_format(std::string_view text, std::string_view raw_format) {
  const std::string format = expand_long_forms(raw_format);
  std::optional<std::int64_t> year, month, day;
  std::int64_t hour = 0, minute = 0, second = 0, ms = 0, offset = 0;
  std::optional<bool> pm;
  std::optional<std::int64_t> unix_ms;
  std::size_t at = 0;
  // A text in which no token finds anything is the invalid date, as moment has it.
  bool read_any = false;
  // Length of the run last read, kept because the number alone cannot tell "24" from "0024": under
  // YYYY the first is 2024 and the second is year 24.
  std::size_t digits_read = 0;
  // Skips ahead to the next digit and reads at most max of them, which lets "YYYYMMDD" split
  // "20240307" without separators. Unless sign is set, a hyphen is skipped like other separators.
  // The position moves only when digits were read.
  auto find_digits = [&](std::size_t max, bool sign) -> std::optional<std::int64_t> {
    std::size_t i = at;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && !(sign && text[i] == '-'))
      ++i;
    if (i >= text.size())
      return std::nullopt;
    std::size_t j = i;
    bool negative = false;
    if (sign && text[j] == '-') {
      negative = true;
      ++j;
    }
    std::int64_t v = 0;
    std::size_t n = 0;
    while (j < text.size() && n < max && text[j] >= '0' && text[j] <= '9') {
      v = v * 10 + (text[j] - '0');
      ++j;
      ++n;
    }
    if (n == 0)
      return std::nullopt;
    at = j;
    digits_read = n;
    return negative ? -v : v;
  };
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] == '[') {
      const std::size_t close = format.find(']', i + 1);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    const std::string_view rest = std::string_view(format).substr(i);
    std::string_view token;
    for (std::string_view t : tokens)
      if (rest.starts_with(t)) {
        token = t;
        break;
      }
    if (token.empty()) {
      ++i;
      continue;
    }
    i += token.size();
    if (token == "MMMM" || token == "MMM") {
      // moment reads the next word and wants a month name at its start; another word makes
      // the date invalid, no word leaves the month unread.
      std::size_t p = at;
      auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
      while (p < text.size() && !letter(text[p]))
        ++p;
      std::size_t end = p;
      while (end < text.size() && letter(text[end]))
        ++end;
      if (p == end)
        continue;
      const std::string_view word = text.substr(p, end - p);
      // Clears a month read by an earlier token. Otherwise the loop below would stop at once and
      // the word would be accepted without being checked.
      month.reset();
      for (std::size_t k = 0; k < month_names.size() && !month; ++k)
        for (std::string_view form : {month_names[k], month_names[k].substr(0, 3)})
          if (word.size() >= form.size() && iequals_ascii(word.substr(0, form.size()), form)) {
            month = static_cast<std::int64_t>(k) + 1;
            break;
          }
      if (!month)
        return invalid_instant;
      at = end;
      read_any = true;
      continue;
    }
    if (token == "A" || token == "a") {
      // Looks for the next a or p and also takes an m after it. Without a match pm stays unset,
      // and the hour is then kept as it was read.
      for (std::size_t p = at; p < text.size(); ++p) {
        const char c = ascii_lower(text[p]);
        if (c == 'a' || c == 'p') {
          pm = c == 'p';
          read_any = true;
          at = p + 1;
          if (at < text.size() && ascii_lower(text[at]) == 'm')
            ++at;
          break;
        }
      }
      continue;
    }
    if (token == "Z" || token == "ZZ") {
      for (std::size_t p = at; p < text.size(); ++p)
        if (text[p] == 'Z' || text[p] == '+' || text[p] == '-') {
          // A separate cursor starts at the first possible sign, and its position is copied back
          // only on success. A failed attempt leaves both the offset and the reading position
          // untouched.
          Cursor c{text, p};
          if (auto o = read_offset(c)) {
            offset = *o;
            read_any = true;
            at = c.i;
          }
          break;
        }
      continue;
    }
    if (token == "X" || token == "x") {
      // 15 digits of seconds or 18 of milliseconds: longer runs would not fit the time value.
      if (auto v = find_digits(token == "X" ? 15 : 18, true)) {
        unix_ms = token == "X" ? *v * 1000 : *v;
        read_any = true;
      }
      continue;
    }
    const bool four = token == "YYYY" || token == "YYYYY" || token == "YYYYYY" || token == "Y";
    const std::size_t width = four ? 4 : token.starts_with("SSS") ? 3 : token == "DDDD" ? 3 : 2;
    auto v = find_digits(token[0] == 'S' ? 9 : width, four);
    if (!v)
      continue;
    read_any = true;
    // Two digits under a four-digit year token are a two-digit year ("24" is 2024).
    if (token == "YYYY" && digits_read == 2 && *v >= 0)
      year = *v + (*v > 68 ? 1900 : 2000);
    else if (four)
      year = *v;
    else if (token == "YY")
      year = *v + (*v > 68 ? 1900 : 2000);
    else if (token == "MM" || token == "M" || token == "Mo")
      month = *v;
    else if (token == "DD" || token == "D" || token == "Do")
      day = *v;
    else if (token == "HH" || token == "H" || token == "hh" || token == "h" || token == "kk" ||
             token == "k")
      hour = *v;
    else if (token == "mm" || token == "m")
      minute = *v;
    else if (token == "ss" || token == "s")
      second = *v;
    else if (token[0] == 'S')
      ms = static_cast<std::int64_t>(std::floor(std::stod("0." + std::to_string(*v)) * 1000));
  }
  if (!read_any)
    return invalid_instant;
  // A Unix time is a complete instant, so it overrides the date, time and offset parts read by
  // other tokens.
  if (unix_ms)
    return *unix_ms;
  // 12 is the odd hour of the twelve-hour clock: 12 am becomes 0 and 12 pm stays 12, while 3 pm
  // becomes 15.
  if (pm) {
    if (*pm && hour < 12)
      hour += 12;
    else if (!*pm && hour == 12)
      hour = 0;
  }
  // Leading parts left out take today's, later ones their first value (moment's rule).
  auto today = break_down(now_ms());
  // "HH:mm" alone means today in UTC, and a day alone falls in the current month. Once a year or
  // month was read the smaller parts start at 1, so "YYYY" gives 1 January and "MM" the first of
  // that month this year.
  if (!year) {
    year = today->year;
    if (!month) {
      month = today->month;
      if (!day)
        day = today->day;
    }
  }
  auto base = instant_of(*year, month.value_or(1), day.value_or(1), hour, minute, second);
  if (!base || hour == 24)
    return invalid_instant;
  return *base + ms - offset * 60000;
}

} // namespace selvor::script::dates
