#include "script/moment/moment_api.h"

#include "domain/text/ascii.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/moment/date_model.h"
#include "script/moment/date_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/api/engine.h"

#include "script/native_flags.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace selvor::script {

namespace {

using dates::invalid_instant;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;

const Dynamic &arg(CallArgs a, std::size_t i) {
  static const Dynamic unit;
  return i < a.size() ? read_through(*a[i]) : unit;
}
bool given(CallArgs a, std::size_t i) { return !arg(a, i).is_unit(); }
std::int64_t instant(CallArgs a, std::size_t i) { return dates::parse_date_input(arg(a, i)); }
Dynamic integer(std::int64_t t) { return Dynamic::from_int(t); }
Dynamic text(const std::string &s) { return Dynamic::from_text(s); }
std::string unit_text(CallArgs a, std::size_t i, std::string_view fallback) {
  return given(a, i) ? script_value_to_text(arg(a, i)) : std::string(fallback);
}
bool flag(CallArgs a, std::size_t i) { return arg(a, i).is_bool() && arg(a, i).as_bool(); }

// A moment of a translated script carries its tag (js_moment); Scrivel's own dates are
// plain integers.
Dynamic moment_value(const CallContext &ctx, std::int64_t t) {
  const auto *h = static_cast<const RunHandles *>(ctx.engine().host_data.get());
  return h && h->setup && h->js_reads() ? js_moment(t) : integer(t);
}

NativeResult f_moment_from(const CallContext &ctx, CallArgs a) {
  return moment_value(ctx, instant(a, 0));
}
// Only a text is read with the format; any other value is a date argument as moment_from
// reads it (null is no date, undefined now).
NativeResult f_moment_from_format(const CallContext &ctx, CallArgs a) {
  if (!arg(a, 0).is_string())
    return moment_value(ctx, instant(a, 0));
  return moment_value(ctx, dates::parse_with_format(script_value_to_text(arg(a, 0)),
                                                    script_value_to_text(arg(a, 1))));
}

std::string format_of(std::int64_t t, CallArgs a, std::size_t i) {
  // The default is a local moment's, whose zone is UTC here: "+00:00"; a moment.utc chain
  // passes its own "[Z]" form. Only a format not given takes the default: native scripts call
  // this too, and to them an empty pattern gives the empty text, though moment's format("")
  // gives its default text.
  return dates::format_moment(t, given(a, i) ? script_value_to_text(arg(a, i))
                                             : std::string("YYYY-MM-DDTHH:mm:ssZ"));
}
NativeResult f_moment_format(const CallContext &, CallArgs a) {
  return text(format_of(a[0]->as_int(), a, 1));
}
// A translated script's format(f): moment takes any false value of f ("", null, 0) for its
// default, which the third argument carries (a UTC moment's differs from a local one's).
NativeResult f_moment_format_or(const CallContext &, CallArgs a) {
  const Dynamic &pattern = arg(a, 1);
  return text(dates::format_moment(a[0]->as_int(), js_truthy_value(pattern)
                                                       ? script_value_to_text(pattern)
                                                       : script_value_to_text(arg(a, 2))));
}

// moment's add: a number of a unit, or an object of units.
std::int64_t add_amount(std::int64_t t, const Dynamic &amount, const std::string &unit,
                        double sign) {
  const Dynamic &v = read_through(amount);
  if (v.is(Kind::map)) {
    for (const std::string &key : js_ordered_keys(v.as_map()))
      t = dates::shift_instant(t, key, dates::moment_number(*v.as_map().find(key)) * sign);
    return t;
  }
  const double n = dates::moment_number(v);
  return dates::shift_instant(t, unit, std::isnan(n) ? 0 : n * sign);
}
NativeResult f_moment_add(const CallContext &ctx, CallArgs a) {
  return moment_value(ctx, add_amount(a[0]->as_int(), arg(a, 1), unit_text(a, 2, "ms"),
                                      static_cast<double>(a[3]->as_int())));
}

Dynamic diff(std::int64_t x, std::int64_t y, const std::string &unit, bool precise) {
  if (!dates::break_down(x) || !dates::break_down(y))
    return Dynamic::from_float(NAN);
  const auto u = dates::normalize_unit(unit).value_or("millisecond");
  const double n = static_cast<double>(x - y);
  double out = n;
  if (u == "year")
    out = dates::month_difference(x, y) / 12;
  else if (u == "month")
    out = dates::month_difference(x, y);
  else if (u == "quarter")
    out = dates::month_difference(x, y) / 3;
  else if (u == "week")
    out = n / 604800000;
  else if (u == "day" || u == "date")
    out = n / 86400000;
  else if (u == "hour")
    out = n / 3600000;
  else if (u == "minute")
    out = n / 60000;
  else if (u == "second")
    out = n / 1000;
  return js_number_value(precise ? out : std::trunc(out));
}
// precise counts as moment reads it: any truthy value, not only `true`.
NativeResult f_moment_diff(const CallContext &, CallArgs a) {
  return diff(a[0]->as_int(), a[1]->as_int(), unit_text(a, 2, "ms"), js_truthy_value(arg(a, 3)));
}

NativeResult f_moment_get(const CallContext &, CallArgs a) {
  auto t = dates::break_down(a[0]->as_int());
  const std::string_view name = a[1]->as_string().view();
  // moment asks whether the invalid date's year (NaN) is a leap year: it is not.
  if (!t && name == "isLeapYear")
    return Dynamic::from_bool(false);
  if (!t)
    return Dynamic::from_float(NAN);
  if (name == "day" || name == "weekday")
    return integer(t->weekday);
  if (name == "isoWeekday")
    return integer(t->weekday == 0 ? 7 : t->weekday);
  if (name == "isoWeek")
    return integer(dates::iso_week(*t));
  if (name == "quarter")
    return integer((t->month + 2) / 3);
  if (name == "dayOfYear")
    return integer(t->day_of_year);
  if (name == "isLeapYear")
    return Dynamic::from_bool(dates::is_leap_year(t->year));
  if (name == "daysInMonth")
    return integer(dates::days_in_month(t->year, t->month));
  return Dynamic();
}

// Reads one component, or sets it (moment's setters let values overflow into the next unit).
std::int64_t component(std::int64_t instant, std::string_view name, const Dynamic &value,
                       bool &read, std::int64_t &answer) {
  auto t = dates::break_down(instant);
  read = read_through(value).is_unit();
  if (!t) {
    answer = 0;
    return instant;
  }
  const std::int64_t parts[] = {t->year, t->month - 1, t->day,    t->weekday,
                                t->hour, t->minute,    t->second, t->millisecond};
  static constexpr std::string_view names[] = {"year", "month",  "date",   "day",
                                               "hour", "minute", "second", "millisecond"};
  std::size_t k = 0;
  while (k < 8 && names[k] != name)
    ++k;
  if (read) {
    answer = k < 8 ? parts[k] : 0;
    return instant;
  }
  const double x = js_number_of(value);
  if (k == 8 || !std::isfinite(x) || std::fabs(x) >= 9e18)
    return k == 8 ? instant : invalid_instant;
  const auto n = static_cast<std::int64_t>(std::trunc(x));
  const std::int64_t day_start =
      instant - (((instant % dates::ms_per_day) + dates::ms_per_day) % dates::ms_per_day);
  const std::int64_t time = instant - day_start;
  // A move longer than the whole calendar leaves it; checked before the sum can overflow.
  auto shifted = [](std::int64_t from, std::int64_t count, std::int64_t length) {
    return std::fabs(static_cast<double>(count) * static_cast<double>(length)) > 2e16
               ? invalid_instant
               : from + count * length;
  };
  switch (k) {
  case 0: {
    const int day = std::min(t->day, dates::days_in_month(n, t->month));
    auto base = dates::instant_of(n, t->month, day);
    return base ? *base + time : invalid_instant;
  }
  case 1: {
    auto first = dates::instant_of(t->year, 1, 1);
    const std::int64_t moved = dates::add_months(*first, n);
    auto m = dates::break_down(moved);
    if (!m)
      return invalid_instant;
    const int day = std::min(t->day, dates::days_in_month(m->year, m->month));
    return moved + (day - 1) * dates::ms_per_day + time;
  }
  case 2:
    return shifted(instant, n - t->day, dates::ms_per_day);
  case 3:
    return shifted(instant, n - t->weekday, dates::ms_per_day);
  case 4:
    return shifted(instant, n - t->hour, 3600000);
  case 5:
    return shifted(instant, n - t->minute, 60000);
  case 6:
    return shifted(instant, n - t->second, 1000);
  default:
    return shifted(instant, n - t->millisecond, 1);
  }
}
NativeResult f_moment_component(const CallContext &, CallArgs a) {
  bool read = false;
  std::int64_t answer = 0;
  const std::int64_t t =
      component(a[0]->as_int(), a[1]->as_string().view(), arg(a, 2), read, answer);
  // The invalid date reads NaN from every getter, as a Date does.
  if (read && !dates::break_down(a[0]->as_int()))
    return Dynamic::from_float(NAN);
  return integer(read ? answer : t);
}

bool compare(std::int64_t x, std::string_view op, std::int64_t y, CallArgs a, std::size_t unit_at) {
  if (given(a, unit_at)) {
    const std::string unit = script_value_to_text(arg(a, unit_at));
    x = dates::start_of(x, unit);
    y = dates::start_of(y, unit);
  }
  if (op == "isSame")
    return x == y;
  if (op == "isSameOrBefore")
    return x <= y;
  if (op == "isSameOrAfter")
    return x >= y;
  // isBefore and isAfter are answered as moment answers them, not refused as false.
  if (op == "isBefore")
    return x < y;
  if (op == "isAfter")
    return x > y;
  return false;
}
// An invalid instant is the same as nothing, itself included, as moment has it.
NativeResult f_moment_compare(const CallContext &, CallArgs a) {
  if (!dates::break_down(a[0]->as_int()) || !dates::break_down(a[2]->as_int()))
    return Dynamic::from_bool(false);
  return Dynamic::from_bool(
      compare(a[0]->as_int(), a[1]->as_string().view(), a[2]->as_int(), a, 3));
}

// The bounds are taken in the order given, as moment's isBetween takes them: with the later
// one first nothing lies between. With a unit the instants compare by the start of the unit's
// period that holds them, as isAfter and isBefore with that unit do. The translated call and
// the moment method both come here; only the places of their arguments differ.
bool between(std::int64_t x, std::int64_t from, std::int64_t to, const Dynamic &unit,
             const Dynamic &inclusivity) {
  if (!unit.is_unit() && !is_js_null(unit)) {
    const std::string name = script_value_to_text(unit);
    x = dates::start_of(x, name);
    from = dates::start_of(from, name);
    to = dates::start_of(to, name);
  }
  const std::string incl = inclusivity.is_unit() ? "()" : script_value_to_text(inclusivity);
  const bool low_in = !incl.empty() && incl.front() == '[';
  const bool high_in = !incl.empty() && incl.back() == ']';
  return (low_in ? x >= from : x > from) && (high_in ? x <= to : x < to);
}
// moment_between(x, from, to, inclusivity, unit): the unit comes last, moment's third argument.
NativeResult f_moment_between(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(
      between(a[0]->as_int(), a[1]->as_int(), a[2]->as_int(), arg(a, 4), arg(a, 3)));
}

// The unit's text without the double quotes a quoted argument brings along.
std::string unit_name(CallArgs a, std::size_t i) {
  std::string unit = script_value_to_text(arg(a, i));
  while (!unit.empty() && unit.front() == '"')
    unit.erase(unit.begin());
  while (!unit.empty() && unit.back() == '"')
    unit.pop_back();
  return unit;
}
NativeResult f_moment_start_of(const CallContext &ctx, CallArgs a) {
  return moment_value(ctx, dates::start_of(a[0]->as_int(), unit_name(a, 1)));
}
NativeResult f_moment_end_of(const CallContext &ctx, CallArgs a) {
  return moment_value(ctx, dates::end_of(a[0]->as_int(), unit_name(a, 1)));
}
NativeResult f_moment_iso(const CallContext &, CallArgs a) {
  auto t = dates::iso_text(a[0]->as_int());
  return t ? text(*t) : js_null();
}
NativeResult f_moment_is_valid(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(dates::break_down(a[0]->as_int()).has_value());
}

NativeResult f_moment_names(const CallContext &, CallArgs a) {
  static constexpr std::string_view months[] = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  static constexpr std::string_view days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
  const std::string_view kind = a[0]->as_string().view();
  // Any kind but these four is monthsShort's.
  const bool month_kind = kind != "weekdays" && kind != "weekdaysShort" && kind != "weekdaysMin";
  const std::size_t cut = kind == "months" || kind == "weekdays" ? 0
                          : kind == "weekdaysMin"                ? 2
                                                                 : 3;
  std::vector<std::string_view> names;
  for (std::string_view n : month_kind ? std::span<const std::string_view>(months)
                                       : std::span<const std::string_view>(days))
    names.push_back(cut ? n.substr(0, cut) : n);
  const Dynamic &index = arg(a, 1);
  if (index.is_int()) {
    if (index.as_int() < 0 || index.as_int() >= static_cast<std::int64_t>(names.size()))
      return Dynamic();
    return text(std::string(names[static_cast<std::size_t>(index.as_int())]));
  }
  // moment reads a text here as a format and gives the whole list, as for undefined; any other
  // index names no entry.
  if (!index.is_unit() && !index.is_string())
    return Dynamic();
  scrivel::Array out;
  for (std::string_view n : names)
    out.push_back(text(std::string(n)));
  return Dynamic::from_array(std::move(out));
}

NativeResult f_moment_relative(const CallContext &, CallArgs a) {
  const std::int64_t x = a[0]->as_int(), y = a[1]->as_int();
  const bool from = a[2]->as_string().view() == "from";
  if (!dates::break_down(x) || !dates::break_down(y))
    return text("Invalid date");
  return text(dates::relative_text(from ? x - y : y - x, flag(a, 3)));
}

// from and to of a date held in a variable; the other side is any date argument.
NativeResult f_from(const CallContext &, CallArgs a) {
  const std::int64_t x = a[0]->as_int(), y = instant(a, 1);
  if (!dates::break_down(x) || !dates::break_down(y))
    return text("Invalid date");
  return text(dates::relative_text(x - y, js_truthy_value(arg(a, 2))));
}
NativeResult f_to(const CallContext &, CallArgs a) {
  const std::int64_t x = a[0]->as_int(), y = instant(a, 1);
  if (!dates::break_down(x) || !dates::break_down(y))
    return text("Invalid date");
  return text(dates::relative_text(y - x, js_truthy_value(arg(a, 2))));
}
NativeResult f_from_now(const CallContext &, CallArgs a) {
  return text(dates::relative_text(a[0]->as_int() - dates::now_ms(), js_truthy_value(arg(a, 1))));
}
NativeResult f_to_now(const CallContext &, CallArgs a) {
  return text(dates::relative_text(dates::now_ms() - a[0]->as_int(), js_truthy_value(arg(a, 1))));
}
NativeResult f_calendar(const CallContext &, CallArgs a) {
  return text(dates::calendar_text(a[0]->as_int(), given(a, 1) ? instant(a, 1) : dates::now_ms()));
}

// The methods that change a moment in place, as moment's do, and give it back.
NativeResult set_in_place(CallArgs a, std::int64_t t) {
  const bool moment = is_js_moment(*a[0]);
  *a[0] = moment ? js_moment(t) : integer(t);
  return moment ? js_moment(t) : integer(t);
}
NativeResult m_add(const CallContext &, CallArgs a) {
  return set_in_place(a, add_amount(a[0]->as_int(), arg(a, 1), unit_text(a, 2, "ms"), 1));
}
NativeResult m_subtract(const CallContext &, CallArgs a) {
  return set_in_place(a, add_amount(a[0]->as_int(), arg(a, 1), unit_text(a, 2, "ms"), -1));
}
NativeResult m_start_of(const CallContext &, CallArgs a) {
  return set_in_place(a, dates::start_of(a[0]->as_int(), script_value_to_text(arg(a, 1))));
}
NativeResult m_end_of(const CallContext &, CallArgs a) {
  return set_in_place(a, dates::end_of(a[0]->as_int(), script_value_to_text(arg(a, 1))));
}
template <const char *Name> NativeResult m_component(const CallContext &, CallArgs a) {
  bool read = false;
  std::int64_t answer = 0;
  const std::int64_t t = component(a[0]->as_int(), Name, arg(a, 1), read, answer);
  if (read)
    return integer(answer);
  return set_in_place(a, t);
}
constexpr char c_year[] = "year", c_month[] = "month", c_date[] = "date", c_day[] = "day",
               c_hour[] = "hour", c_minute[] = "minute", c_second[] = "second",
               c_millisecond[] = "millisecond";
template <const char *Name> NativeResult m_get(const CallContext &ctx, CallArgs a) {
  Dynamic name = text(Name);
  Dynamic *args[] = {a[0], &name};
  return f_moment_get(ctx, args);
}
constexpr char g_weekday[] = "weekday", g_iso_weekday[] = "isoWeekday", g_iso_week[] = "isoWeek",
               g_quarter[] = "quarter", g_day_of_year[] = "dayOfYear", g_leap[] = "isLeapYear",
               g_days_in_month[] = "daysInMonth";

NativeResult m_format(const CallContext &, CallArgs a) {
  return text(format_of(a[0]->as_int(), a, 1));
}
NativeResult m_diff(const CallContext &, CallArgs a) {
  return diff(a[0]->as_int(), instant(a, 1), unit_text(a, 2, "ms"), js_truthy_value(arg(a, 3)));
}
template <const char *Op> NativeResult m_compare(const CallContext &, CallArgs a) {
  const std::int64_t x = a[0]->as_int(), y = instant(a, 1);
  if (!dates::break_down(x) || !dates::break_down(y))
    return Dynamic::from_bool(false);
  return Dynamic::from_bool(compare(x, Op, y, a, 2));
}
constexpr char o_same[] = "isSame", o_before[] = "isBefore", o_after[] = "isAfter",
               o_same_before[] = "isSameOrBefore", o_same_after[] = "isSameOrAfter";
NativeResult m_between(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(
      between(a[0]->as_int(), instant(a, 1), instant(a, 2), arg(a, 3), arg(a, 4)));
}
NativeResult m_same(const CallContext &, CallArgs a) { return integer(a[0]->as_int()); }
// The Invalid Date's time is NaN, not the number that marks it.
NativeResult m_time(const CallContext &, CallArgs a) {
  return a[0]->as_int() == invalid_instant ? Dynamic::from_float(NAN) : integer(a[0]->as_int());
}
NativeResult m_unix(const CallContext &, CallArgs a) {
  const std::int64_t t = a[0]->as_int();
  if (t == invalid_instant)
    return Dynamic::from_float(NAN);
  return integer(t >= 0 ? t / 1000 : -((-t + 999) / 1000));
}

// The local date-time of an instant, counted as if it were UTC; none for the Invalid Date.
std::optional<std::int64_t> local_of(std::int64_t instant) {
  if (!dates::break_down(instant))
    return std::nullopt;
  return instant + dates::local_offset_ms(instant);
}

// Date's getters: the UTC ones read UTC, the others the machine's local time at that instant.
// An Invalid Date reads NaN from every getter, as in JavaScript (not 0, which is a date).
template <int Part, bool Local = false> NativeResult m_date_part(const CallContext &, CallArgs a) {
  std::int64_t at = a[0]->as_int();
  if (Local) {
    const auto local = local_of(at);
    if (!local)
      return Dynamic::from_float(NAN);
    at = *local;
  }
  auto t = dates::break_down(at);
  if (!t)
    return Dynamic::from_float(NAN);
  const std::int64_t parts[] = {t->year, t->month - 1, t->day,    t->weekday,
                                t->hour, t->minute,    t->second, t->millisecond};
  return integer(parts[Part]);
}
// Date's setters: From is the first field an argument replaces (0 year, 1 month, 2 day, 3 hour,
// 4 minute, 5 second, 6 millisecond); fields past their range carry into the next, as in
// JavaScript. The receiver changes in place and the new time value comes back.
template <int From, bool Local = false> NativeResult m_date_set(const CallContext &, CallArgs a) {
  const Dynamic &self = read_through(*a[0]);
  double now = js_number_of(self);
  if (Local && std::isfinite(now))
    if (const auto local = local_of(static_cast<std::int64_t>(now)))
      now = static_cast<double>(*local);
  auto t = std::isfinite(now) ? dates::break_down(static_cast<std::int64_t>(now)) : std::nullopt;
  double parts[] = {
      t ? static_cast<double>(t->year) : NAN,       t ? static_cast<double>(t->month - 1) : NAN,
      t ? static_cast<double>(t->day) : NAN,        t ? static_cast<double>(t->hour) : NAN,
      t ? static_cast<double>(t->minute) : NAN,     t ? static_cast<double>(t->second) : NAN,
      t ? static_cast<double>(t->millisecond) : NAN};
  // An invalid date takes a new year from setFullYear only, on January 1st.
  if (!t && From == 0)
    parts[1] = 0, parts[2] = 1, parts[3] = parts[4] = parts[5] = parts[6] = 0;
  for (std::size_t i = 1; i < a.size() && From + i - 1 < std::size(parts); ++i)
    parts[From + i - 1] = std::trunc(js_number_of(*a[i]));
  double value = NAN;
  if (std::all_of(std::begin(parts), std::end(parts), [](double x) { return std::isfinite(x); }) &&
      std::abs(parts[0]) < 400000) {
    const double months = parts[0] * 12 + parts[1];
    const auto year = static_cast<std::int64_t>(std::floor(months / 12));
    const auto month = static_cast<unsigned>(months - static_cast<double>(year) * 12) + 1;
    const double days = static_cast<double>(dates::days_from_civil(year, month, 1)) + parts[2] - 1;
    value = days * static_cast<double>(dates::ms_per_day) + parts[3] * 3600000 + parts[4] * 60000 +
            parts[5] * 1000 + parts[6];
    if (Local && std::abs(value) < 9e15)
      value = static_cast<double>(dates::instant_of_local(static_cast<std::int64_t>(value)));
    if (std::abs(value) > static_cast<double>(dates::max_time))
      value = NAN;
  }
  Dynamic out = std::isnan(value) ? Dynamic::from_float(NAN)
                                  : Dynamic::from_int(static_cast<std::int64_t>(value));
  // The Date stays one: an invalid one holds the invalid instant, as new Date(NaN) does.
  Dynamic kept = std::isnan(value) ? Dynamic::from_int(invalid_instant) : out.clone();
  kept.set_tag(self.tag());
  *a[0] = std::move(kept);
  return out;
}
NativeResult m_set_time(const CallContext &, CallArgs a) {
  const double v = std::trunc(js_number_of(*a[1]));
  Dynamic out = std::isfinite(v) && std::abs(v) <= static_cast<double>(dates::max_time)
                    ? Dynamic::from_int(static_cast<std::int64_t>(v))
                    : Dynamic::from_float(NAN);
  Dynamic kept = out.is_int() ? out.clone() : Dynamic::from_int(invalid_instant);
  kept.set_tag(read_through(*a[0]).tag());
  *a[0] = std::move(kept);
  return out;
}

// JavaScript throws here; an empty text would pass on as if it were a date.
NativeResult m_to_iso(const CallContext &ctx, CallArgs a) {
  auto t = dates::iso_text(a[0]->as_int());
  if (!t)
    return std::unexpected(
        js_engine_error(ctx, "RangeError: Invalid time value", "RangeError: Date value is NaN"));
  return text(*t);
}
// toJSON of an invalid instant is null, for a Date as for a moment; toISOString throws.
NativeResult m_to_json(const CallContext &ctx, CallArgs a) {
  if (!dates::iso_text(a[0]->as_int()))
    return js_null();
  return m_to_iso(ctx, a);
}
NativeResult m_to_utc_string(const CallContext &, CallArgs a) {
  return text(dates::utc_string(a[0]->as_int()));
}
// Date's texts other than the UTC and ISO ones are written in local time.
template <const char *Pattern> NativeResult m_local_text(const CallContext &, CallArgs a) {
  const auto local = local_of(a[0]->as_int());
  return text(local ? dates::format_moment(*local, Pattern) : "Invalid Date");
}
constexpr char p_date[] = "ddd MMM DD YYYY", p_locale_date[] = "M/D/YYYY",
               p_locale_time[] = "h:mm:ss A", p_locale[] = "M/D/YYYY, h:mm:ss A";
constexpr char n_locale_date[] = "toLocaleDateString", n_locale_time[] = "toLocaleTimeString",
               n_locale[] = "toLocaleString";
// The en-US time of toLocaleTimeString's options { hour, minute, second, hour12 } (hour
// "numeric" or "2-digit", the others with it); none for any other options. hour12: false
// counts the hours 1 to 24, as node's ICU writes them.
std::optional<std::string> time_options_pattern(const Dynamic &options) {
  if (!options.is(Kind::map))
    return std::nullopt;
  const auto *m = &options.as_map();
  std::string hour, minute, second;
  bool twelve = true;
  for (const auto &e : m->entries()) {
    const Dynamic &v = read_through(e.value);
    const std::string_view key = e.key.view();
    if (key == "hour12" && v.is_bool()) {
      twelve = v.as_bool();
      continue;
    }
    if (!v.is_string() || (v.as_string().view() != "numeric" && v.as_string().view() != "2-digit"))
      return std::nullopt;
    if (key == "hour")
      hour = v.as_string().str();
    else if (key == "minute")
      minute = "mm";
    else if (key == "second")
      second = "ss";
    else
      return std::nullopt;
  }
  if (hour.empty() || (!second.empty() && minute.empty()))
    return std::nullopt;
  std::string pattern = !twelve ? "kk" : hour == "2-digit" ? "hh" : "h";
  for (const std::string *part : {&minute, &second})
    if (!part->empty())
      pattern += ":" + *part;
  return twelve ? pattern + " A" : pattern;
}
// toLocaleDateString(locale, options) and its kin: the texts are en-US's, so a locale of
// en-US (or none, or an empty list) gives them; another locale or options (but the time's
// hour, minute and second) fail naming what is not carried rather than writing another text.
template <const char *Pattern, const char *Name>
NativeResult m_locale_text(const CallContext &ctx, CallArgs a) {
  if (!is_js_date(*a[0]))
    return std::unexpected(js_error("TypeError: Number.prototype." + std::string(Name) +
                                    " is not supported in Selvor's scripts"));
  const Dynamic &locale = read_through(*a[1]);
  const bool plain_locale = locale.is_unit() ||
                            (locale.is(Kind::array) && locale.as_array().empty()) ||
                            (locale.is_string() && locale.as_string().view() == "en-US");
  std::optional<std::string> pattern;
  if (a.size() > 2 && !read_through(*a[2]).is_unit() && Name == n_locale_time)
    pattern = time_options_pattern(read_through(*a[2]));
  if (!plain_locale || (a.size() > 2 && !read_through(*a[2]).is_unit() && !pattern))
    return std::unexpected(js_error("TypeError: Date.prototype." + std::string(Name) +
                                    " with a locale or options is not supported in Selvor's "
                                    "scripts"));
  if (pattern) {
    const auto local = local_of(a[0]->as_int());
    return text(local ? dates::format_moment(*local, *pattern) : "Invalid Date");
  }
  return m_local_text<Pattern>(ctx, a);
}
NativeResult m_to_time_string(const CallContext &, CallArgs a) {
  return text(dates::time_string(a[0]->as_int()));
}
// Minutes west of UTC, as JavaScript counts them; NaN for the Invalid Date.
NativeResult m_timezone_offset(const CallContext &, CallArgs a) {
  if (!dates::break_down(a[0]->as_int()))
    return Dynamic::from_float(NAN);
  // Whole minutes, cut toward zero as JavaScript cuts an offset of seconds (+05:21:10 is -321).
  return integer(-(dates::local_offset_ms(a[0]->as_int()) / 60000));
}

NativeResult f_now(const CallContext &, CallArgs) { return integer(dates::now_ms()); }
// "-2h", "30m", "1500S": the last character is the unit (d, h, m, S for milliseconds, any
// other for seconds); what precedes it is a base-10 count, 0 when it does not read.
NativeResult f_add_duration(const CallContext &, CallArgs a) {
  const std::int64_t t = a[0]->as_int();
  std::string_view d = trim_ascii(a[1]->as_string().view());
  std::int64_t sign = 1;
  if (!d.empty() && (d.front() == '-' || d.front() == '+')) {
    sign = d.front() == '-' ? -1 : 1;
    d.remove_prefix(1);
  }
  if (d.empty())
    return integer(t);
  const char unit = d.back();
  const std::string_view digits = trim_ascii(d.substr(0, d.size() - 1));
  std::int64_t n = 0;
  if (auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      ec != std::errc() || end != digits.data() + digits.size())
    n = 0;
  const std::int64_t ms = unit == 'd'   ? 86400000
                          : unit == 'h' ? 3600000
                          : unit == 'm' ? 60000
                          : unit == 'S' ? 1
                                        : 1000;
  std::int64_t step = 0, out = 0;
  // A sum past the 64-bit range is no time at all; it fails as JavaScript's Date does rather
  // than wrap into another date.
  if (__builtin_mul_overflow(sign * n, ms, &step) || __builtin_add_overflow(t, step, &out))
    return std::unexpected(js_error("RangeError: Invalid time value"));
  return integer(out);
}
// Whether JavaScript reads a date text as local time: one that names no zone or offset, other
// than ISO's date alone ("2024-03-10" is UTC, "2024-03-10T12:00" and "March 10, 2024" local).
bool names_local_time(std::string_view text) {
  const std::string_view t = trim_ascii(text);
  if (t.empty() || t.back() == 'Z' || t.back() == 'z')
    return false;
  std::size_t i = t.front() == '+' || t.front() == '-' ? 1 : 0;
  const std::size_t year_start = i;
  while (i < t.size() && (t[i] >= '0' && t[i] <= '9'))
    ++i;
  if (i - year_start >= 4 && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
    return false;
  for (std::string_view zone : {"GMT", "UTC", "UT", "gmt", "utc"})
    if (t.find(zone) != std::string_view::npos)
      return false;
  // An offset follows the time: a sign after its first colon.
  const std::size_t colon = t.find(':');
  return colon == std::string_view::npos || t.find_first_of("+-", colon) == std::string_view::npos;
}

} // namespace

std::int64_t js_date_of_text(std::string_view text) {
  const std::int64_t t = dates::parse_date_text(text, true);
  if (t == dates::invalid_instant || !names_local_time(text))
    return t;
  return dates::instant_of_local(t);
}

namespace {

// parse_date: NaN for a text it cannot read.
NativeResult f_parse_date(const CallContext &, CallArgs a) {
  const std::int64_t t = dates::parse_date_text(a[0]->as_string().view(), true);
  return t == invalid_instant ? Dynamic::from_float(NAN) : integer(t);
}
// Date.parse, which reads a text that names no zone as local time.
NativeResult f_js_date_parse(const CallContext &, CallArgs a) {
  const std::int64_t t = js_date_of_text(a[0]->as_string().view());
  return t == invalid_instant ? Dynamic::from_float(NAN) : integer(t);
}
// A text that names no date is the Invalid Date, as new Date(text) gives, not an error.
// Date reads null, undefined and booleans as the numbers 0, NaN and 0 or 1; moment reads
// null as invalid and undefined as now, so parse_date_input keeps moment's reading.
NativeResult f_js_date_value(const CallContext &, CallArgs a) {
  const Dynamic &v = arg(a, 0);
  if (is_js_null(v))
    return integer(0);
  if (v.is_unit())
    return integer(invalid_instant);
  if (v.is_bool())
    return integer(v.as_bool() ? 1 : 0);
  if (v.is_int() || v.is_float())
    return integer(dates::parse_date_input(v));
  return integer(js_date_of_text(script_value_to_text(v)));
}
// A part of a date: a number as it is, any other value by its text read as a decimal number
// (0 when it is none).
double date_part_number(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_int())
    return static_cast<double>(v.as_int());
  if (v.is_float())
    return v.as_float();
  const std::string t(trim_ascii(script_value_to_text(v)));
  double x = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  return ec == std::errc() && end == t.data() + t.size() ? x : 0;
}
// [year, month index, day, hours, minutes, seconds, milliseconds] in UTC: the fields must form a
// date and a time of day (a month index of 12 does not roll over); the milliseconds are added as
// they are, so 1500 carries into the seconds.
NativeResult f_moment_utc_parts(const CallContext &ctx, CallArgs a) {
  const scrivel::Array &parts = a[0]->as_array();
  std::int64_t p[7] = {1970, 0, 1, 0, 0, 0, 0};
  for (std::size_t i = 0; i < parts.size() && i < 7; ++i) {
    const double x = std::trunc(date_part_number(parts[i]));
    if (!std::isfinite(x) || std::fabs(x) > 1e15)
      return integer(invalid_instant);
    p[i] = static_cast<std::int64_t>(x);
  }
  auto base = dates::instant_of(p[0], p[1] + 1, p[2], p[3], p[4], p[5]);
  if (!base || p[3] > 23)
    return integer(invalid_instant);
  return moment_value(ctx, *base + p[6]);
}

NativeResult f_js_date_utc(const CallContext &, CallArgs a) {
  const scrivel::Array &parts = a[0]->as_array();
  // Date.UTC() with no year is NaN, as a Date made of it is the Invalid Date.
  if (parts.empty())
    return Dynamic::from_float(NAN);
  double p[7] = {1970, 0, 1, 0, 0, 0, 0};
  for (std::size_t i = 0; i < parts.size() && i < 7; ++i) {
    p[i] = js_number_of(parts[i]);
    if (!std::isfinite(p[i]))
      return Dynamic::from_float(NAN);
    p[i] = std::trunc(p[i]);
  }
  // Parts this large are past the last time a Date holds whatever the others are.
  if (std::fabs(p[0]) > 1e6 || std::fabs(p[1]) > 1e8 || std::fabs(p[2]) > 1e9)
    return Dynamic::from_float(NAN);
  if (p[0] >= 0 && p[0] <= 99)
    p[0] += 1900;
  // Date.UTC lets every part overflow into the next.
  const auto year =
      static_cast<std::int64_t>(p[0]) + static_cast<std::int64_t>(std::floor(p[1] / 12));
  const auto month = static_cast<int>(p[1] - std::floor(p[1] / 12) * 12) + 1;
  const std::int64_t days = dates::days_from_civil(year, static_cast<unsigned>(month), 1) +
                            static_cast<std::int64_t>(p[2]) - 1;
  const double ms =
      static_cast<double>(days) * 86400000.0 + p[3] * 3600000 + p[4] * 60000 + p[5] * 1000 + p[6];
  // A Date holds times up to 8.64e15 ms either side of 1970; beyond them Date.UTC is NaN.
  if (std::fabs(ms) > 8.64e15)
    return Dynamic::from_float(NAN);
  return js_number_value(ms);
}
// new Date(year, month, ...): the parts are a local date-time.
NativeResult f_js_date_local(const CallContext &ctx, CallArgs a) {
  NativeResult utc = f_js_date_utc(ctx, a);
  if (!utc || !utc->is_int() || !dates::break_down(utc->as_int()))
    return utc;
  return integer(dates::instant_of_local(utc->as_int()));
}
// strftime conversions as the moment tokens that write them.
std::optional<std::string_view> strftime_token(char c) {
  switch (c) {
  case 'Y':
    return "YYYY";
  case 'y':
    return "YY";
  case 'm':
    return "MM";
  case 'd':
    return "DD";
  case 'e':
    return "D";
  case 'H':
    return "HH";
  case 'I':
    return "hh";
  case 'M':
    return "mm";
  case 'S':
    return "ss";
  case 'p':
    return "A";
  case 'a':
    return "ddd";
  case 'A':
    return "dddd";
  case 'b':
  case 'h':
    return "MMM";
  case 'B':
    return "MMMM";
  case 'j':
    return "DDDD";
  case 'u':
    return "E";
  case 'w':
    return "d";
  case 's':
    return "X";
  case 'V':
    return "WW";
  case 'G':
    return "GGGG";
  case 'g':
    return "GG";
  case 'F':
    return "YYYY-MM-DD";
  case 'T':
    return "HH:mm:ss";
  case 'D':
    return "MM/DD/YY";
  case 'R':
    return "HH:mm";
  default:
    return std::nullopt;
  }
}

// The conversions that are others written out, as the C locale writes them.
std::optional<std::string_view> strftime_expansion(char c) {
  switch (c) {
  case 'c':
    return "%a %b %e %H:%M:%S %Y";
  case 'x':
    return "%m/%d/%y";
  case 'X':
    return "%H:%M:%S";
  case 'r':
    return "%I:%M:%S %p";
  default:
    return std::nullopt;
  }
}

std::string strftime_utc(std::int64_t instant, const dates::DateTime &parts,
                         std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const std::string_view rest = pattern.substr(i + 1);
    const int yday = parts.day_of_year - 1;
    if (rest.starts_with(".3f")) {
      out += fmt::format(".{:03}", parts.millisecond);
      i += 3;
    } else if (rest.starts_with(".f")) {
      // The shortest fraction: nothing for whole seconds.
      if (parts.millisecond != 0) {
        std::string digits = fmt::format("{:03}", parts.millisecond);
        while (digits.back() == '0')
          digits.pop_back();
        out += "." + digits;
      }
      i += 2;
    } else if (rest[0] == 'Z') {
      out += "UTC";
      ++i;
    } else if (rest[0] == 'z') {
      out += "+0000";
      ++i;
    } else if (rest[0] == '%') {
      out += '%';
      ++i;
    } else if (rest[0] == 'n' || rest[0] == 't') {
      out += rest[0] == 'n' ? '\n' : '\t';
      ++i;
    } else if (rest[0] == 'C') {
      out += fmt::format("{:02}", parts.year >= 0 ? parts.year / 100 : -((-parts.year + 99) / 100));
      ++i;
    } else if (rest[0] == 'e') {
      out += fmt::format("{:>2}", parts.day);
      ++i;
    } else if (rest[0] == 'U') {
      out += fmt::format("{:02}", (yday + 7 - parts.weekday) / 7);
      ++i;
    } else if (rest[0] == 'W') {
      out += fmt::format("{:02}", (yday + 7 - (parts.weekday + 6) % 7) / 7);
      ++i;
    } else if (auto expansion = strftime_expansion(rest[0])) {
      out += strftime_utc(instant, parts, *expansion);
      ++i;
    } else if (auto token = strftime_token(rest[0])) {
      out += dates::format_moment(instant, *token);
      ++i;
    } else {
      // A conversion this has no meaning for stays as written.
      out += pattern[i];
    }
  }
  return out;
}

NativeResult f_format_date(const CallContext &, CallArgs a) {
  const std::int64_t instant = a[0]->as_int();
  const auto parts = dates::break_down(instant);
  if (!parts)
    return text("");
  return text(strftime_utc(instant, *parts, a[1]->as_string().view()));
}

// Date() as JavaScript writes it.
NativeResult f_js_date_text(const CallContext &, CallArgs a) {
  return text(dates::date_string(a[0]->as_int()));
}

using native_flags::M;
using native_flags::P;
using native_flags::V;
constexpr auto I = T::integer;
constexpr auto S = T::string;
constexpr auto A = T::any;

#define SELVOR_GETTER_SETTER(name, part)                                                           \
  {name, m_component<part>, P, 1, {I}, I}, { name, m_component<part>, M, 2, {I, A}, I }

const scrivel::NativeFnDesc moment_api_table[] = {
    {"moment_from", f_moment_from, V, 1, {A}, I},
    {"moment_from_format", f_moment_from_format, V, 2, {A, S}, I},
    {"moment_format", f_moment_format, P, 2, {I, A}, S},
    {"moment_format", f_moment_format_or, P, 3, {I, A, A}, S},
    {"moment_add", f_moment_add, P, 4, {I, A, A, I}, I},
    {"moment_diff", f_moment_diff, P, 4, {I, I, A, A}},
    {"moment_get", f_moment_get, P, 2, {I, S}},
    {"moment_component", f_moment_component, P, 3, {I, S, A}},
    {"moment_compare", f_moment_compare, P, 4, {I, S, I, A}, T::boolean},
    {"moment_between", f_moment_between, P, 4, {I, I, I, A}, T::boolean},
    {"moment_between", f_moment_between, P, 5, {I, I, I, A, A}, T::boolean},
    {"moment_start_of", f_moment_start_of, P, 2, {I, A}, I},
    {"moment_end_of", f_moment_end_of, P, 2, {I, A}, I},
    {"moment_iso", f_moment_iso, P, 1, {I}},
    {"moment_is_valid", f_moment_is_valid, P, 1, {I}, T::boolean},
    {"moment_names", f_moment_names, P, 2, {S, A}},
    {"moment_relative", f_moment_relative, V, 3, {I, I, S}, S},
    {"moment_relative", f_moment_relative, V, 4, {I, I, S, A}, S},
    {"from", f_from, V, 2, {I, A}, S},
    {"from", f_from, V, 3, {I, A, A}, S},
    {"to", f_to, V, 2, {I, A}, S},
    {"to", f_to, V, 3, {I, A, A}, S},
    {"fromNow", f_from_now, V, 1, {I}, S},
    {"fromNow", f_from_now, V, 2, {I, A}, S},
    {"toNow", f_to_now, V, 1, {I}, S},
    {"toNow", f_to_now, V, 2, {I, A}, S},
    {"calendar", f_calendar, V, 1, {I}, S},
    {"calendar", f_calendar, V, 2, {I, A}, S},
    {"format", m_format, P, 1, {I}, S},
    {"format", m_format, P, 2, {I, A}, S},
    {"add", m_add, M, 2, {I, A}, I},
    {"add", m_add, M, 3, {I, A, A}, I},
    {"subtract", m_subtract, M, 2, {I, A}, I},
    {"subtract", m_subtract, M, 3, {I, A, A}, I},
    {"startOf", m_start_of, M, 2, {I, A}, I},
    {"endOf", m_end_of, M, 2, {I, A}, I},
    {"diff", m_diff, V, 2, {I, A}},
    {"diff", m_diff, V, 3, {I, A, A}},
    {"diff", m_diff, V, 4, {I, A, A, A}},
    {"isSame", m_compare<o_same>, V, 2, {I, A}, T::boolean},
    {"isSame", m_compare<o_same>, V, 3, {I, A, A}, T::boolean},
    {"isBefore", m_compare<o_before>, V, 2, {I, A}, T::boolean},
    {"isBefore", m_compare<o_before>, V, 3, {I, A, A}, T::boolean},
    {"isAfter", m_compare<o_after>, V, 2, {I, A}, T::boolean},
    {"isAfter", m_compare<o_after>, V, 3, {I, A, A}, T::boolean},
    {"isSameOrBefore", m_compare<o_same_before>, V, 2, {I, A}, T::boolean},
    {"isSameOrBefore", m_compare<o_same_before>, V, 3, {I, A, A}, T::boolean},
    {"isSameOrAfter", m_compare<o_same_after>, V, 2, {I, A}, T::boolean},
    {"isSameOrAfter", m_compare<o_same_after>, V, 3, {I, A, A}, T::boolean},
    {"isBetween", m_between, V, 3, {I, A, A}, T::boolean},
    {"isBetween", m_between, V, 4, {I, A, A, A}, T::boolean},
    {"isBetween", m_between, V, 5, {I, A, A, A, A}, T::boolean},
    {"isValid", f_moment_is_valid, P, 1, {I}, T::boolean},
    {"clone", m_same, P, 1, {I}, I},
    {"utc", m_same, P, 1, {I}, I},
    {"local", m_same, P, 1, {I}, I},
    {"toDate", m_same, P, 1, {I}, I},
    {"unix", m_unix, P, 1, {I}},
    SELVOR_GETTER_SETTER("year", c_year),
    SELVOR_GETTER_SETTER("month", c_month),
    SELVOR_GETTER_SETTER("date", c_date),
    SELVOR_GETTER_SETTER("day", c_day),
    SELVOR_GETTER_SETTER("hour", c_hour),
    SELVOR_GETTER_SETTER("hours", c_hour),
    SELVOR_GETTER_SETTER("minute", c_minute),
    SELVOR_GETTER_SETTER("minutes", c_minute),
    SELVOR_GETTER_SETTER("second", c_second),
    SELVOR_GETTER_SETTER("seconds", c_second),
    SELVOR_GETTER_SETTER("millisecond", c_millisecond),
    SELVOR_GETTER_SETTER("milliseconds", c_millisecond),
    {"weekday", m_get<g_weekday>, P, 1, {I}},
    {"isoWeekday", m_get<g_iso_weekday>, P, 1, {I}},
    {"isoWeek", m_get<g_iso_week>, P, 1, {I}},
    {"quarter", m_get<g_quarter>, P, 1, {I}},
    {"dayOfYear", m_get<g_day_of_year>, P, 1, {I}},
    {"isLeapYear", m_get<g_leap>, P, 1, {I}},
    {"daysInMonth", m_get<g_days_in_month>, P, 1, {I}},
    {"getTime", m_time, P, 1, {I}},
    {"valueOf", m_time, P, 1, {I}},
    {"getFullYear", m_date_part<0, true>, V, 1, {I}},
    {"getUTCFullYear", m_date_part<0>, P, 1, {I}},
    {"getMonth", m_date_part<1, true>, V, 1, {I}},
    {"getUTCMonth", m_date_part<1>, P, 1, {I}},
    {"getDate", m_date_part<2, true>, V, 1, {I}},
    {"getUTCDate", m_date_part<2>, P, 1, {I}},
    {"getDay", m_date_part<3, true>, V, 1, {I}},
    {"getUTCDay", m_date_part<3>, P, 1, {I}},
    {"getHours", m_date_part<4, true>, V, 1, {I}},
    {"getUTCHours", m_date_part<4>, P, 1, {I}},
    {"getMinutes", m_date_part<5, true>, V, 1, {I}},
    {"getUTCMinutes", m_date_part<5>, P, 1, {I}},
    {"getSeconds", m_date_part<6, true>, V, 1, {I}},
    {"getUTCSeconds", m_date_part<6>, P, 1, {I}},
    {"getMilliseconds", m_date_part<7, true>, V, 1, {I}},
    {"getUTCMilliseconds", m_date_part<7>, P, 1, {I}},
    {"getTimezoneOffset", m_timezone_offset, V, 1, {I}},
    {"setFullYear", m_date_set<0, true>, M, 2, {I, A}},
    {"setFullYear", m_date_set<0, true>, M, 2, {T::floating, A}},
    {"setFullYear", m_date_set<0, true>, M, 3, {I, A, A}},
    {"setFullYear", m_date_set<0, true>, M, 3, {T::floating, A, A}},
    {"setFullYear", m_date_set<0, true>, M, 4, {I, A, A, A}},
    {"setFullYear", m_date_set<0, true>, M, 4, {T::floating, A, A, A}},
    {"setUTCFullYear", m_date_set<0>, M, 2, {I, A}},
    {"setUTCFullYear", m_date_set<0>, M, 2, {T::floating, A}},
    {"setUTCFullYear", m_date_set<0>, M, 3, {I, A, A}},
    {"setUTCFullYear", m_date_set<0>, M, 3, {T::floating, A, A}},
    {"setUTCFullYear", m_date_set<0>, M, 4, {I, A, A, A}},
    {"setUTCFullYear", m_date_set<0>, M, 4, {T::floating, A, A, A}},
    {"setMonth", m_date_set<1, true>, M, 2, {I, A}},
    {"setMonth", m_date_set<1, true>, M, 2, {T::floating, A}},
    {"setMonth", m_date_set<1, true>, M, 3, {I, A, A}},
    {"setMonth", m_date_set<1, true>, M, 3, {T::floating, A, A}},
    {"setUTCMonth", m_date_set<1>, M, 2, {I, A}},
    {"setUTCMonth", m_date_set<1>, M, 2, {T::floating, A}},
    {"setUTCMonth", m_date_set<1>, M, 3, {I, A, A}},
    {"setUTCMonth", m_date_set<1>, M, 3, {T::floating, A, A}},
    {"setDate", m_date_set<2, true>, M, 2, {I, A}},
    {"setDate", m_date_set<2, true>, M, 2, {T::floating, A}},
    {"setUTCDate", m_date_set<2>, M, 2, {I, A}},
    {"setUTCDate", m_date_set<2>, M, 2, {T::floating, A}},
    {"setHours", m_date_set<3, true>, M, 2, {I, A}},
    {"setHours", m_date_set<3, true>, M, 2, {T::floating, A}},
    {"setHours", m_date_set<3, true>, M, 3, {I, A, A}},
    {"setHours", m_date_set<3, true>, M, 3, {T::floating, A, A}},
    {"setHours", m_date_set<3, true>, M, 4, {I, A, A, A}},
    {"setHours", m_date_set<3, true>, M, 4, {T::floating, A, A, A}},
    {"setHours", m_date_set<3, true>, M, 5, {I, A, A, A, A}},
    {"setHours", m_date_set<3, true>, M, 5, {T::floating, A, A, A, A}},
    {"setUTCHours", m_date_set<3>, M, 2, {I, A}},
    {"setUTCHours", m_date_set<3>, M, 2, {T::floating, A}},
    {"setUTCHours", m_date_set<3>, M, 3, {I, A, A}},
    {"setUTCHours", m_date_set<3>, M, 3, {T::floating, A, A}},
    {"setUTCHours", m_date_set<3>, M, 4, {I, A, A, A}},
    {"setUTCHours", m_date_set<3>, M, 4, {T::floating, A, A, A}},
    {"setUTCHours", m_date_set<3>, M, 5, {I, A, A, A, A}},
    {"setUTCHours", m_date_set<3>, M, 5, {T::floating, A, A, A, A}},
    {"setMinutes", m_date_set<4, true>, M, 2, {I, A}},
    {"setMinutes", m_date_set<4, true>, M, 2, {T::floating, A}},
    {"setMinutes", m_date_set<4, true>, M, 3, {I, A, A}},
    {"setMinutes", m_date_set<4, true>, M, 3, {T::floating, A, A}},
    {"setMinutes", m_date_set<4, true>, M, 4, {I, A, A, A}},
    {"setMinutes", m_date_set<4, true>, M, 4, {T::floating, A, A, A}},
    {"setUTCMinutes", m_date_set<4>, M, 2, {I, A}},
    {"setUTCMinutes", m_date_set<4>, M, 2, {T::floating, A}},
    {"setUTCMinutes", m_date_set<4>, M, 3, {I, A, A}},
    {"setUTCMinutes", m_date_set<4>, M, 3, {T::floating, A, A}},
    {"setUTCMinutes", m_date_set<4>, M, 4, {I, A, A, A}},
    {"setUTCMinutes", m_date_set<4>, M, 4, {T::floating, A, A, A}},
    {"setSeconds", m_date_set<5, true>, M, 2, {I, A}},
    {"setSeconds", m_date_set<5, true>, M, 2, {T::floating, A}},
    {"setSeconds", m_date_set<5, true>, M, 3, {I, A, A}},
    {"setSeconds", m_date_set<5, true>, M, 3, {T::floating, A, A}},
    {"setUTCSeconds", m_date_set<5>, M, 2, {I, A}},
    {"setUTCSeconds", m_date_set<5>, M, 2, {T::floating, A}},
    {"setUTCSeconds", m_date_set<5>, M, 3, {I, A, A}},
    {"setUTCSeconds", m_date_set<5>, M, 3, {T::floating, A, A}},
    {"setMilliseconds", m_date_set<6, true>, M, 2, {I, A}},
    {"setMilliseconds", m_date_set<6, true>, M, 2, {T::floating, A}},
    {"setUTCMilliseconds", m_date_set<6>, M, 2, {I, A}},
    {"setUTCMilliseconds", m_date_set<6>, M, 2, {T::floating, A}},
    {"setTime", m_set_time, M, 2, {I, A}},
    {"setTime", m_set_time, M, 2, {T::floating, A}},
    {"toISOString", m_to_iso, P, 1, {I}, S},
    // JavaScript drops the arguments these take none of (toDateString('en-US')).
    {"toISOString", m_to_iso, P, 2, {I, A}, S},
    {"toUTCString", m_to_utc_string, P, 2, {I, A}, S},
    {"toDateString", m_local_text<p_date>, V, 2, {I, A}, S},
    {"toTimeString", m_to_time_string, V, 2, {I, A}, S},
    {"toLocaleDateString", m_locale_text<p_locale_date, n_locale_date>, V, 2, {I, A}, S},
    {"toLocaleDateString", m_locale_text<p_locale_date, n_locale_date>, V, 3, {I, A, A}, S},
    {"toLocaleTimeString", m_locale_text<p_locale_time, n_locale_time>, V, 2, {I, A}, S},
    {"toLocaleTimeString", m_locale_text<p_locale_time, n_locale_time>, V, 3, {I, A, A}, S},
    {"toLocaleString", m_locale_text<p_locale, n_locale>, V, 2, {I, A}, S},
    {"toLocaleString", m_locale_text<p_locale, n_locale>, V, 3, {I, A, A}, S},
    {"toJSON", m_to_json, P, 1, {I}, A},
    {"toJSON", m_to_json, P, 2, {I, A}, A},
    {"toUTCString", m_to_utc_string, P, 1, {I}, S},
    {"toGMTString", m_to_utc_string, P, 1, {I}, S},
    {"toDateString", m_local_text<p_date>, V, 1, {I}, S},
    {"toTimeString", m_to_time_string, V, 1, {I}, S},
    {"toLocaleDateString", m_local_text<p_locale_date>, V, 1, {I}, S},
    {"toLocaleTimeString", m_local_text<p_locale_time>, V, 1, {I}, S},
    {"toLocaleString", m_local_text<p_locale>, V, 1, {I}, S},
    {"now", f_now, V, 0, {}, I},
    {"add_duration", f_add_duration, P, 2, {I, S}, I},
    {"parse_date", f_parse_date, P, 1, {S}},
    {"js_date_parse", f_js_date_parse, V, 1, {S}},
    {"js_date_value", f_js_date_value, V, 1, {A}, I},
    {"moment_utc_parts", f_moment_utc_parts, P, 1, {T::array}, I},
    {"js_date_utc", f_js_date_utc, P, 1, {T::array}},
    {"js_date_local", f_js_date_local, V, 1, {T::array}},
    {"format_date", f_format_date, P, 2, {I, S}, S},
    {"js_date_text", f_js_date_text, P, 1, {I}, S},
};

#undef SELVOR_GETTER_SETTER

} // namespace

std::span<const scrivel::NativeFnDesc> moment_date_functions() { return moment_api_table; }

} // namespace selvor::script
