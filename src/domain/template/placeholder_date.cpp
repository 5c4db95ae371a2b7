/*
 * Turns a captured time into the text of a date placeholder, and literal dates in a text back into
 * placeholders. For formatting, the instant is shifted to wall time and split into a day and a
 * time of day; the day is moved by the offset and the two are joined again as whole seconds plus a
 * fraction. The suffix then picks Unix time, RFC 3339, a default layout or a custom pattern. The
 * way back measures how many days a written date lies from the local today.
 */
#include "domain/template/template.h"

#include <date/date.h>
#include <fmt/format.h>

namespace selvor {

namespace {

using namespace std::chrono;

// The date library's years are 16-bit (-32767 to 32767): a day past them would wrap round.
constexpr std::int64_t first_day =
    date::sys_days(date::year(-32767) / date::January / 1).time_since_epoch().count();
constexpr std::int64_t last_day =
    date::sys_days(date::year(32767) / date::December / 31).time_since_epoch().count();

// Translates a suffix into a format pattern from left to right: "mm/dd/yy" gives "%m/%d/%y". Case
// matters, as "mm" is the month and "MM" the minute. "yyyy" is tried before the two-letter tokens,
// or it would be read as "yy" twice.
std::string pattern_from_suffix(std::string_view suffix) {
  std::string pattern;
  for (std::size_t i = 0; i < suffix.size();) {
    const std::string_view rest = suffix.substr(i);
    if (rest.starts_with("yyyy")) {
      pattern += "%Y";
      i += 4;
      continue;
    }
    static constexpr std::pair<std::string_view, std::string_view> tokens[] = {
        {"yy", "%y"}, {"mm", "%m"}, {"MM", "%M"}, {"dd", "%d"}, {"hh", "%H"}, {"ss", "%S"}};
    bool matched = false;
    for (const auto &[token, item] : tokens) {
      if (rest.starts_with(token)) {
        pattern += item;
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched)
      continue;
    // A percent sign is doubled so that the formatter prints it rather than starting a conversion
    // there.
    if (suffix[i] == '%') {
      pattern += "%%";
    } else {
      pattern += suffix[i];
    }
    ++i;
  }
  return pattern;
}

std::string rfc3339(date::local_seconds secs, std::int64_t nanos, std::int32_t offset_seconds) {
  std::string out = date::format("%Y-%m-%dT%H:%M:%S", secs);
  // The fraction takes the shortest of three widths that loses nothing: 120'000'000 ns gives
  // ".120", 5'000 ns gives ".000005", and zero prints no fraction.
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0) {
      out += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      out += fmt::format(".{:06}", nanos / 1'000);
    } else {
      out += fmt::format(".{:09}", nanos);
    }
  }
  // The sign is split off first, since dividing a negative offset would put a minus into both
  // parts: -12600 gives "-03:30".
  const int off = offset_seconds < 0 ? -offset_seconds : offset_seconds;
  out += fmt::format("{}{:02}:{:02}", offset_seconds < 0 ? '-' : '+', off / 3600, (off / 60) % 60);
  return out;
}

} // namespace

std::optional<std::string> format_placeholder_date(const CapturedTime &now, bool utc,
                                                   std::optional<std::int64_t> day_offset,
                                                   const std::optional<std::string> &suffix) {
  const std::int64_t shift = day_offset.value_or(0);
  const std::int32_t offset = utc ? 0 : now.utc_offset_seconds;
  const auto wall = now.instant + seconds(offset);
  // Floor rounds down before 1970 too, so the time of day is never negative.
  const auto day = floor<days>(wall);
  const nanoseconds time_of_day = wall - day;
  const std::int64_t today = day.time_since_epoch().count();
  // Compared as a distance, so that no shift overflows on the way.
  if (shift > last_day - today || shift < first_day - today)
    return std::nullopt;
  const auto moved_day = day + days(shift);
  // Seconds and the fraction apart: nanoseconds cannot reach far-off years.
  const auto tod_seconds = floor<seconds>(time_of_day);
  const std::int64_t nanos = (time_of_day - tod_seconds).count();
  const date::local_seconds whole{duration_cast<seconds>(moved_day.time_since_epoch()) +
                                  tod_seconds};

  if (suffix == "timestamp" || suffix == "timestamp_ms") {
    // The instant itself, whatever `utc` says: local wall time back to UTC.
    const std::int64_t secs = whole.time_since_epoch().count() - offset;
    if (*suffix == "timestamp")
      return fmt::format("{}", secs);
    // The fraction counts forward from the whole second, so adding it also holds for negative
    // times: -1 s and 500'000'000 ns give -500.
    return fmt::format("{}", secs * 1000 + nanos / 1'000'000);
  }
  if (suffix == "iso")
    return rfc3339(whole, nanos, offset);
  // An offset of 0 is not the same as none: with an offset the default is the date alone, without
  // one it includes the time.
  if (!suffix) {
    return date::format(day_offset ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S", whole);
  }
  return date::format(pattern_from_suffix(*suffix), whole);
}

std::string relativize_literal_dates(std::string_view text, const CapturedTime &now) {
  const auto today = floor<days>(now.local());
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A digit just before means a longer number, so "12024-01-05" is copied unchanged.
    const bool after_digit = i > 0 && is_digit(text[i - 1]);
    if (!after_digit && i + 10 <= text.size()) {
      const std::string_view d = text.substr(i, 10);
      bool shape = d[4] == '-' && d[7] == '-';
      for (const std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        shape = shape && is_digit(d[k]);
      // A date followed by "T" is part of a timestamp and stays literal; the end of the text
      // counts as a plain boundary.
      const char next = i + 10 < text.size() ? text[i + 10] : '\0';
      if (shape && !is_digit(next) && next != 't' && next != 'T') {
        const int y = std::stoi(std::string(d.substr(0, 4)));
        const unsigned m = static_cast<unsigned>(std::stoi(std::string(d.substr(5, 2))));
        const unsigned dd = static_cast<unsigned>(std::stoi(std::string(d.substr(8, 2))));
        const date::year_month_day ymd{date::year{y}, date::month{m}, date::day{dd}};
        // Impossible dates such as 2023-02-30 have the right shape but stay as text.
        if (ymd.ok()) {
          const auto distance = (date::sys_days(ymd) - today).count();
          if (distance >= -366 && distance <= 366) {
            if (distance == 0) {
              out += "{{today}}";
            } else if (distance == -1) {
              out += "{{yesterday}}";
            } else if (distance == 1) {
              out += "{{tomorrow}}";
            } else if (distance > 0) {
              // In a format string a doubled brace prints one, so a distance of 3 gives
              // "{{3daysafter}}".
              out += fmt::format("{{{{{}daysafter}}}}", distance);
            } else {
              out += fmt::format("{{{{{}daysago}}}}", -distance);
            }
            i += 10;
            continue;
          }
        }
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

} // namespace selvor
