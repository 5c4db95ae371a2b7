// The methods Postman's old sandbox added to numbers, strings, dates, arrays and functions
// ((4).isEven(), "a b".camelize(), [1, 2].average(), f.once()...): the translation calls them
// with the receiver first. Only Postman scripts get them.
#include "script/postman/pm_legacy.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/chai/chai_runtime.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/moment/date_model.h"
#include "script/moment/date_text.h"
#include "script/native_flags.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <limits>

namespace selvor::script::postman {

// Works on the number's printed text, so the digits are the ones a script would see. The sign is
// cut off first, or it would count as a digit: "-123456" would come out as "-,123,456".
std::string format_number_grouped(double x) {
  std::string text = js_number_to_string(x);
  std::string sign;
  if (text.starts_with('-')) {
    sign = "-";
    text.erase(0, 1);
  }
  const std::size_t dot = text.find('.');
  // Without a dot the length is npos, which takes the whole text.
  const std::string whole = text.substr(0, dot);
  std::string out = sign;
  for (std::size_t p = 0; p < whole.size(); ++p) {
    // A comma goes in wherever the digits still to come are a multiple of three. For "1234567"
    // that is at p = 1 (six left) and p = 4 (three left), giving "1,234,567"; the test on p stops
    // a leading comma for "123".
    if (p > 0 && (whole.size() - p) % 3 == 0)
      out += ',';
    out += whole[p];
  }
  if (dot != std::string::npos)
    out += text.substr(dot);
  return out;
}

namespace {

// Returns text and not a single character because a case mapping can grow: "ß" in upper case is
// "SS".
std::string case_mapped(char32_t c, bool upper) {
  icu::UnicodeString s(static_cast<UChar32>(c));
  std::string out;
  (upper ? s.toUpper() : s.toLower()).toUTF8String(out);
  return out;
}

// Each code point of a UTF-8 text, invalid bytes as U+FFFD.
template <typename Fn> void each_code_point(std::string_view text, Fn &&fn) {
  const auto *p = reinterpret_cast<const std::uint8_t *>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < n) {
    UChar32 c = 0;
    // U8_NEXT moves `i` past what it read and sets `c` negative for an ill-formed sequence, so the
    // loop goes forward on bad bytes too.
    U8_NEXT(p, i, n, c);
    fn(static_cast<char32_t>(c < 0 ? 0xfffd : c));
  }
}

void append_utf8(std::string &out, char32_t c) {
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
}

} // namespace

// Puts an underscore before a capital only when it follows a lower-case letter or a digit:
// "v2Beta" gives "v2_beta", while the run of capitals in "HTTPServer" stays together as
// "httpserver". A space or hyphen has already become "_" by then, so "a B" gives "a_b" with no
// doubled mark.
std::string delimit_words(std::string_view text) {
  std::string out;
  std::optional<char32_t> previous;
  each_code_point(text, [&](char32_t c) {
    if (c == ' ' || c == '-')
      c = '_';
    // `previous` is empty at the first character, so a leading capital gets no underscore.
    if (u_isUUppercase(static_cast<UChar32>(c)) && previous) {
      const char32_t p = *previous;
      if ((p >= 'a' && p <= 'z') || (p >= '0' && p <= '9') ||
          (p > 0x7f && u_isULowercase(static_cast<UChar32>(p))))
        out += '_';
    }
    out += case_mapped(c, false);
    // Keeps the character as it was before lower-casing. With the lowered one, "AB" would be taken
    // for a word break and give "a_b".
    previous = c;
  });
  return out;
}

// Drops separators and raises the letter after them, leaving the case of all other letters alone,
// so "fooBAR" is unchanged. leading_run marks separators found before any word: the word after
// them is still the first one and follows capitalize_first, so "-foo bar" gives "fooBar" without
// it and "FooBar" with it.
std::string camelize_words(std::string_view text, bool capitalize_first) {
  std::string out;
  bool at_start = true, after_separator = false, leading_run = false;
  each_code_point(text, [&](char32_t c) {
    if (c == ' ' || c == '-' || c == '_') {
      if (at_start)
        leading_run = true;
      after_separator = true;
      at_start = false;
      return;
    }
    const bool first = at_start;
    at_start = false;
    // The first character depends on capitalize_first alone. A later one is raised if a separator
    // came just before it, unless that separator belonged to a leading run and no capital was
    // asked for.
    if (first ? capitalize_first : after_separator && (!leading_run || capitalize_first))
      out += case_mapped(c, true);
    else
      append_utf8(out, c);
    // The leading run matters for one letter only; cleared here, it lets the next separator raise
    // its letter as usual.
    if (after_separator)
      leading_run = false;
    after_separator = false;
  });
  return out;
}

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

// These readers do not check the kind. They count on the types declared in the table at the end,
// so a new entry must declare what its function reads.
std::int64_t int_arg(CallArgs a, std::size_t i) { return read_through(*a[i]).as_int(); }
// The view points into the argument's own text and is valid only while the arguments live.
std::string_view text_arg(CallArgs a, std::size_t i) {
  return read_through(*a[i]).as_string().view();
}
NativeResult text(std::string_view s) { return Dynamic::from_text(s); }

// Testing the lowest bit also suits negative numbers: -3 & 1 is 1, whereas -3 % 2 would be -1.
NativeResult f_is_even(const CallContext &, CallArgs a) {
  return Dynamic::from_bool((int_arg(a, 0) & 1) == 0);
}
NativeResult f_is_odd(const CallContext &, CallArgs a) {
  return Dynamic::from_bool((int_arg(a, 0) & 1) != 0);
}
// A negative number is written as its 64-bit two's complement: 255 gives "ff" and -1 gives sixteen
// f's.
NativeResult f_hex(const CallContext &, CallArgs a) {
  return text(fmt::format("{:x}", static_cast<std::uint64_t>(int_arg(a, 0))));
}

NativeResult f_ordinalize(const CallContext &, CallArgs a) {
  const std::int64_t n = int_arg(a, 0);
  // The magnitude as unsigned, so the lowest integer has one too.
  const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string_view suffix = "th";
  // 11, 12 and 13 take "th" in every hundred, so they are ruled out before the last digit is
  // looked at: 112 gives "112th", but 103 gives "103rd" and 21 gives "21st". Index 0 of the array
  // is never picked; it only lines the others up with their digits.
  if (m % 100 < 11 || m % 100 > 13) {
    constexpr std::array<std::string_view, 4> first = {"th", "st", "nd", "rd"};
    if (m % 10 >= 1 && m % 10 <= 3)
      suffix = first[m % 10];
  }
  return text(std::to_string(n) + std::string(suffix));
}

NativeResult f_format_float(const CallContext &, CallArgs a) {
  return text(format_number_grouped(read_through(*a[0]).as_float()));
}

std::string two(int v) { return fmt::format("{:02}", v); }

// Turns one token, without its braces, into text; an empty optional means the token is unknown.
// Case matters: "M" is the month and "m" the minute. The table lookups need a month from 1 to 12
// and a weekday from 0 (Sunday) to 6.
std::optional<std::string> date_token(std::string_view token, const dates::DateTime &d) {
  constexpr std::array<std::string_view, 12> months = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  constexpr std::array<std::string_view, 7> weekdays = {
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const std::string month(months[static_cast<std::size_t>(d.month - 1)]);
  const std::string weekday(weekdays[static_cast<std::size_t>(d.weekday)]);
  // Midnight and noon are both 12 on a 12-hour clock: 0 gives 12, 12 gives 12 and 13 gives 1.
  const int h12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  // The minus sign is written apart from the padding, so year -5 is "-0005"; padding the signed
  // number to four places would give "-005".
  if (token == "yyyy" || token == "Year")
    return d.year < 0 ? fmt::format("-{:04}", -d.year) : fmt::format("{:04}", d.year);
  if (token == "yy") {
    // The remainder keeps the sign of the year, so -1 gives -1 and is lifted to 99.
    std::int64_t r = d.year % 100;
    return two(static_cast<int>(r < 0 ? r + 100 : r));
  }
  if (token == "M")
    return std::to_string(d.month);
  if (token == "MM")
    return two(d.month);
  if (token == "Month")
    return month;
  if (token == "month")
    return ascii_lower(month);
  if (token == "Mon")
    return month.substr(0, 3);
  if (token == "mon")
    return ascii_lower(month.substr(0, 3));
  if (token == "d")
    return std::to_string(d.day);
  if (token == "dd")
    return two(d.day);
  if (token == "Weekday")
    return weekday;
  if (token == "weekday")
    return ascii_lower(weekday);
  if (token == "Dow")
    return weekday.substr(0, 3);
  if (token == "dow")
    return ascii_lower(weekday.substr(0, 3));
  if (token == "H")
    return std::to_string(d.hour);
  if (token == "HH")
    return two(d.hour);
  if (token == "h")
    return std::to_string(h12);
  if (token == "hh")
    return two(h12);
  if (token == "m")
    return std::to_string(d.minute);
  if (token == "mm")
    return two(d.minute);
  if (token == "s")
    return std::to_string(d.second);
  if (token == "ss")
    return two(d.second);
  if (token == "ms" || token == "SSS")
    return fmt::format("{:03}", d.millisecond);
  if (token == "tt")
    return std::string(d.hour < 12 ? "am" : "pm");
  if (token == "TT")
    return std::string(d.hour < 12 ? "AM" : "PM");
  return std::nullopt;
}

// A pattern in braces is the old sandbox's ("{yyyy}-{MM}"); any other is moment's, whose
// dates are the same integers.
NativeResult f_format_date(const CallContext &, CallArgs a) {
  const std::int64_t time = int_arg(a, 0);
  const std::string_view pattern = text_arg(a, 1);
  if (pattern.find('{') == std::string_view::npos)
    return text(dates::format_moment(time, pattern));
  const auto d = dates::break_down(time);
  if (!d)
    return text("Invalid Date");
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t open = pattern.find('{', i);
    // If there is no opening brace, `close` becomes npos too, so one test below handles both plain
    // text and a brace that is never closed: the rest is copied as it stands.
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open + 1);
    if (close == std::string_view::npos) {
      out += pattern.substr(i);
      break;
    }
    out += pattern.substr(i, open - i);
    const std::string_view token = pattern.substr(open + 1, close - open - 1);
    // An unknown token is put back with its braces, so "{yyyy} {foo}" keeps "{foo}" in the result.
    if (auto v = date_token(token, *d))
      out += *v;
    else
      out += pattern.substr(open, close - open + 1);
    i = close + 1;
  }
  return text(std::move(out));
}

// Anything but a number becomes NaN and raises no error, numeric text included: the text "3" is
// not parsed. One such value makes a whole sum NaN.
double float_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_int())
    return static_cast<double>(v.as_int());
  if (v.is_float())
    return v.as_float();
  return std::nan("");
}

// Converting a float outside the integer's range is undefined in C++, so the limits are tested
// before the cast and such values stop at the nearest end. Within the range the fraction is
// dropped towards zero: -1.9 gives -1.
std::int64_t cut_to_integer(double x) {
  if (std::isnan(x))
    return 0;
  // 2^63 is the first float past the largest integer; -2^63 itself is the smallest one.
  if (x >= 0x1p63)
    return std::numeric_limits<std::int64_t>::max();
  if (x <= -0x1p63)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// The receiver is the number of days and the second argument the date, so (2).daysAfter(d) is d
// plus two days in milliseconds, and daysBefore uses Sign -1 to subtract. The sum is done in
// floating point, where a huge day count cannot overflow an integer.
template <int Sign> NativeResult f_days(const CallContext &, CallArgs a) {
  const double date = float_of(*a[1]);
  const double n = static_cast<double>(int_arg(a, 0));
  return Dynamic::from_int(
      cut_to_integer(date + Sign * n * static_cast<double>(dates::ms_per_day)));
}

NativeResult f_has(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(text_arg(a, 0).find(text_arg(a, 1)) != std::string_view::npos);
}

NativeResult f_shift(const CallContext &, CallArgs a) {
  std::u16string units = utf16_of(text_arg(a, 0));
  // Keeping the low 16 bits turns a negative shift into its wrapping equal: -1 becomes 0xffff, and
  // "b" (0x62) plus 0xffff wraps to 0x61, which is "a".
  const auto by = static_cast<std::uint16_t>(static_cast<std::uint64_t>(int_arg(a, 1)) & 0xffff);
  for (char16_t &u : units)
    u = static_cast<char16_t>(static_cast<std::uint16_t>(u + by));
  return text(utf8_of(units));
}

// Without a second argument the first letter is raised: "a b".camelize() gives "AB", and
// camelize(false) gives "aB".
NativeResult f_camelize(const CallContext &, CallArgs a) {
  return text(camelize_words(text_arg(a, 0), a.size() < 2 || read_through(*a[1]).as_bool()));
}
NativeResult f_underscore(const CallContext &, CallArgs a) {
  return text(delimit_words(text_arg(a, 0)));
}
// "fooBar" becomes "foo_bar" and then "foo bar"; underscores already in the text turn into spaces
// as well. Replacing byte by byte works because "_" never occurs inside a multi-byte UTF-8
// sequence.
NativeResult f_spacify(const CallContext &, CallArgs a) {
  std::string s = delimit_words(text_arg(a, 0));
  std::replace(s.begin(), s.end(), '_', ' ');
  return text(std::move(s));
}

// Compares by content and not by identity, so a list holding {a: 1} matches another {a: 1}. For an
// empty list `any` is false and `none` is true.
bool holds_equal(CallArgs a) {
  const Array &items = read_through(*a[0]).as_array();
  return std::any_of(items.begin(), items.end(),
                     [&](const Dynamic &e) { return chai_deep_equal(e, *a[1]); });
}
NativeResult f_any(const CallContext &, CallArgs a) { return Dynamic::from_bool(holds_equal(a)); }
NativeResult f_none(const CallContext &, CallArgs a) { return Dynamic::from_bool(!holds_equal(a)); }

NativeResult f_average(const CallContext &, CallArgs a) {
  const Array &items = read_through(*a[0]).as_array();
  if (items.empty())
    return Dynamic::from_float(std::nan(""));
  double sum = 0;
  for (const Dynamic &e : items)
    sum += float_of(e);
  const double mean = sum / static_cast<double>(items.size());
  // A whole mean is returned as an integer, so [1, 3] gives 2 and [1, 2] gives 1.5. The bound lies
  // below 2^53, up to which a double holds each integer exactly, so the cast loses nothing.
  if (std::isfinite(mean) && mean == std::trunc(mean) && std::fabs(mean) < 9e15)
    return Dynamic::from_int(static_cast<std::int64_t>(mean));
  return Dynamic::from_float(mean);
}

// The state lives in a shared cell, so every copy of the function sees the first call.
NativeResult f_once(const CallContext &, CallArgs a) {
  // The cell holds "fn" and "done" at first; f_once_call adds "value" after a successful call.
  ScriptMap state;
  state.set("fn", read_through(*a[0]).clone());
  state.set("done", Dynamic::from_bool(false));
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("sugar_once_call");
  // As a curried argument, the cell arrives in sugar_once_call ahead of whatever the script
  // passes.
  f.curried.push_back(Dynamic::make_shared(Dynamic::from_map(std::move(state))));
  return Dynamic::from_fn_ptr(std::move(f));
}

NativeResult f_once_call(const CallContext &ctx, CallArgs a) {
  // Only once() makes this state, so another value is no wrapper: it calls nothing.
  if (a.empty() || !a[0]->is_shared() || !read_through(*a[0]).is(Kind::map))
    return Dynamic();
  scrivel::SharedCell &cell = a[0]->as_shared();
  ScriptMap &state = cell.value.as_map();
  const Dynamic *done = state.find("done");
  if (done && done->is_bool() && done->as_bool()) {
    // "done" without "value" means the first call is still running or has failed; such a call gets
    // undefined.
    const Dynamic *value = state.find("value");
    return value ? value->clone() : Dynamic();
  }
  // Set before the call, not after, so a function that calls its own wrapper does not run a second
  // time. It also means a function that fails is not tried again, since the error returns before
  // "value" is stored.
  state.set("done", Dynamic::from_bool(true));
  const Dynamic *fn = state.find("fn");
  if (!fn || !read_through(*fn).is(Kind::fn_ptr))
    return Dynamic();
  // A clone, because the callback may change the cell's map while it runs, and `fn` points into
  // that map.
  const scrivel::FnPtr f = read_through(*fn).as_fn_ptr().clone();
  std::vector<Dynamic> args;
  // Starts at 1, as argument 0 is the state cell.
  for (std::size_t i = 1; i < a.size(); ++i)
    args.push_back(read_through(*a[i]).clone());
  auto r = SELVOR_TRY(call_script_callback(ctx, f, std::move(args)));
  // The call may have run a script that reached this cell again: look the map up afresh.
  cell.value.as_map().set("value", r.clone());
  return r;
}

namespace T = scrivel::type_ids;
using native_flags::P;
using native_flags::V;
constexpr auto Y = T::any;
// Each arity needs its own entry. For sugar_once_call the first argument is the state cell, so the
// entries up to six allow a wrapped function five arguments of its own; more would need another
// line here. Both camelize entries lead to one function, which looks at the argument count.
const scrivel::NativeFnDesc pm_legacy_helpers_table[] = {
    {"isEven", f_is_even, P, 1, {T::integer}, T::boolean},
    {"isOdd", f_is_odd, P, 1, {T::integer}, T::boolean},
    {"hex", f_hex, P, 1, {T::integer}, T::string},
    {"ordinalize", f_ordinalize, P, 1, {T::integer}, T::string},
    // No one-argument integer form: an integer is also how a moment travels, and the moment
    // API's format(time) writes its date, which translated moment variables rely on.
    {"format", f_format_float, P, 1, {T::floating}, T::string},
    {"format", f_format_date, P, 2, {T::integer, T::string}, T::string},
    {"daysAfter", f_days<1>, P, 2, {T::integer, Y}, T::integer},
    {"daysBefore", f_days<-1>, P, 2, {T::integer, Y}, T::integer},
    {"has", f_has, P, 2, {T::string, T::string}, T::boolean},
    {"shift", f_shift, P, 2, {T::string, T::integer}, T::string},
    {"camelize", f_camelize, P, 1, {T::string}, T::string},
    {"camelize", f_camelize, P, 2, {T::string, T::boolean}, T::string},
    {"spacify", f_spacify, P, 1, {T::string}, T::string},
    {"underscore", f_underscore, P, 1, {T::string}, T::string},
    {"none", f_none, P, 2, {T::array, Y}, T::boolean},
    {"any", f_any, P, 2, {T::array, Y}, T::boolean},
    {"average", f_average, P, 1, {T::array}},
    {"once", f_once, V, 1, {T::fn_ptr}, T::fn_ptr},
    {"sugar_once_call", f_once_call, V, 0, {}},
    {"sugar_once_call", f_once_call, V, 1, {Y}},
    {"sugar_once_call", f_once_call, V, 2, {Y, Y}},
    {"sugar_once_call", f_once_call, V, 3, {Y, Y, Y}},
    {"sugar_once_call", f_once_call, V, 4, {Y, Y, Y, Y}},
    {"sugar_once_call", f_once_call, V, 5, {Y, Y, Y, Y, Y}},
    {"sugar_once_call", f_once_call, V, 6, {Y, Y, Y, Y, Y, Y}},
};

} // namespace

// The span refers to a table that lives as long as the program, so callers may keep it.
std::span<const scrivel::NativeFnDesc> legacy_helper_functions() { return pm_legacy_helpers_table; }

} // namespace selvor::script::postman
