/*
 * Turns commit data into display text: splits messages, formats times, shortens a card's body and
 * lays out changed files as a flat list or a tree. The date functions share one path: civil shifts
 * UTC seconds by an offset and breaks them into calendar fields, which the formatters join with
 * fixed month names. The local variants first look up the zone's offset at the given instant, so
 * summer time follows the commit's date and not today's.
 */
#include "domain/git/commit_text.h"

#include "domain/text/ascii.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <ranges>

namespace selvor::git {
namespace {

constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Civil {
  int year = 1970;
  unsigned month = 1, day = 1;
  std::int64_t hour = 0, minute = 0;
};

Civil civil(std::int64_t time, std::int64_t offset) {
  const std::int64_t s = time + offset;
  std::int64_t days = s / 86'400;
  // Division rounds toward zero, so times before 1970 need a step back. For s = -1, days goes from
  // 0 to -1 and of_day becomes 86399, which is 23:59 on 31 December 1969.
  if (s % 86'400 < 0)
    --days;
  const std::int64_t of_day = s - days * 86'400;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day()), of_day / 3600, (of_day % 3600) / 60};
}

std::string two(std::int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
  return buf;
}

std::string year_text(int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

} // namespace

// A subject with a body after it keeps its leading white space: an indented first line shows as
// written. Only a message of one line is trimmed at both ends.
std::pair<std::string, std::string> split_commit_message(std::string_view message) {
  const auto lf = message.find('\n');
  if (lf == std::string_view::npos)
    return {std::string(trim_ascii(message)), ""};
  std::string_view subject = message.substr(0, lf);
  while (!subject.empty() && ascii_space.find(subject.back()) != std::string_view::npos)
    subject.remove_suffix(1);
  return {std::string(subject), std::string(trim_ascii(message.substr(lf + 1)))};
}

std::string commit_date_text(std::int64_t time, std::int64_t offset) {
  const auto c = civil(time, offset);
  return two(c.day) + " " + std::string(month_names[c.month - 1]) + " " + year_text(c.year) + " " +
         two(c.hour) + ":" + two(c.minute);
}

std::string short_date_text(std::int64_t time, std::int64_t offset) {
  const auto c = civil(time, offset);
  return two(c.day) + " " + std::string(month_names[c.month - 1]) + " " + year_text(c.year);
}

std::string long_date_text(std::int64_t time, std::int64_t offset) {
  const auto c = civil(time, offset);
  return std::string(month_names[c.month - 1]) + " " + two(c.day) + ", " + year_text(c.year);
}

std::string utc_minute_text(std::int64_t time) {
  const auto c = civil(time, 0);
  return year_text(c.year) + "-" + two(c.month) + "-" + two(c.day) + " " + two(c.hour) + ":" +
         two(c.minute) + " UTC";
}

std::string commit_card_body(std::string_view body) {
  constexpr std::size_t limit = 600;
  std::size_t seen = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so the limit is in code points and the
  // cut never splits one. A body of exactly 600 comes back whole, since only the first byte of the
  // 601st finds `seen` at the limit.
  for (std::size_t i = 0; i < body.size(); ++i)
    if ((static_cast<unsigned char>(body[i]) & 0xC0U) != 0x80U && seen++ == limit)
      return std::string(body.substr(0, i)) + "\u2026";
  return std::string(body);
}

namespace {

// The local zone's offset at that instant; 0 (UTC) when it cannot be converted.
std::int64_t local_offset_at(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  // Days from 0001-01-01 must fit 32 bits for the local conversion to be trusted.
  const std::int64_t days = time / 86'400 + 719'162;
  // The range test comes first, so localtime_r is not called for a time outside it; a null result
  // from the call also ends in 0.
  if (days >= INT_MIN && days <= INT_MAX && localtime_r(&t, &local))
    return local.tm_gmtoff;
  return 0;
}

} // namespace

std::string local_long_date_text(std::int64_t time) {
  return long_date_text(time, local_offset_at(time));
}

std::string local_short_date_text(std::int64_t time) {
  return short_date_text(time, local_offset_at(time));
}

std::string local_commit_date_text(std::int64_t time) {
  return commit_date_text(time, local_offset_at(time));
}

std::vector<CommitFileListRow> commit_file_rows(const std::vector<ChangedFileEntry> &files,
                                                bool as_tree) {
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Indices are sorted instead of entries, because each file row must carry its position in the
  // caller's `files`. Sorting by full path puts paths with a common folder prefix side by side,
  // which the tree needs to emit each folder once.
  std::ranges::stable_sort(order, {},
                           [&](std::size_t i) -> const std::string & { return files[i].path; });
  std::vector<CommitFileListRow> rows;
  // The folders open at this point: those of the previous file's path, outermost first.
  std::vector<std::string> kept;
  for (const std::size_t i : order) {
    const std::string &path = files[i].path;
    if (!as_tree) {
      rows.emplace_back(CommitFileRow{i, path, 0});
      continue;
    }
    std::vector<std::string> parts;
    for (const auto part : std::views::split(path, '/'))
      parts.emplace_back(std::string_view(part.begin(), part.end()));
    const std::string name = parts.back();
    parts.pop_back();
    std::size_t k = 0;
    // Counts the leading folders shared with the previous file. After "src/a/x.cpp", the path
    // "src/b/y.cpp" gives k = 1: `kept` shrinks to "src", a folder row "b" is added at depth 1 and
    // the file row follows at depth 2.
    while (k < parts.size() && k < kept.size() && kept[k] == parts[k])
      ++k;
    kept.resize(k);
    for (std::size_t d = k; d < parts.size(); ++d) {
      rows.emplace_back(CommitFolderRow{parts[d], d});
      kept.push_back(parts[d]);
    }
    rows.emplace_back(CommitFileRow{i, name, parts.size()});
  }
  return rows;
}

} // namespace selvor::git
