/*
 * Decides whether one value satisfies a named format. The value's type picks the branch: numbers
 * are judged by wholeness and range, strings go to the checker of their format, and whatever no
 * branch claims passes. Formats that a regular expression can settle come from the table in
 * pattern(), while dates, addresses, host names, durations and URIs are cut up in code, because
 * calendar days, number ranges and length limits need more than a pattern. The compiled patterns
 * are the only shared state, built once and then just read.
 */
#include "script/schema/schema_formats.h"

#include "domain/text/regex.h"
#include "domain/url/url.h"
#include "scrivel/types/immutable_string.h"

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace selvor::script::schema {

namespace {

using scrivel::Dynamic;

// Fixed patterns, case-insensitive unless said otherwise.
const Regex &pattern(std::string_view which) {
  static const Regex uuid("(?i)^(?:urn:uuid:)?[0-9a-f]{8}-(?:[0-9a-f]{4}-){3}[0-9a-f]{12}$");
  // Base64 in groups of four, where only the last group may be padded: "QUJD", "QUI=" and "QQ=="
  // pass, "QQ=" does not. The empty string passes too, since each part may be absent.
  static const Regex byte("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$");
  // The domain needs at least one dot, so "a@localhost" fails. Dots in the local part cannot lead,
  // trail or double, because each must be followed by another run of characters.
  static const Regex email(
      "(?i)^[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@"
      "(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?$");
  // Literal characters and {...} expressions in any order. In "/u/{id}{?page,size:10}" the "?" is
  // the operator, "page" and "size" are the names and ":10" is a length of one to four digits.
  static const Regex uri_template("(?i)^(?:(?:[^\\x00-\\x20\"'<>%\\\\^`{|}]|%[0-9a-f]{2})|\\{[+#./"
                                  ";?&=,!@|]?(?:[a-z0-9_]|%[0-9a-"
                                  "f]{2})+(?::[1-9][0-9]{0,3}|\\*)?(?:,(?:[a-z0-9_]|%[0-9a-f]{2})+("
                                  "?::[1-9][0-9]{0,3}|\\*)?)*\\})"
                                  "*$");
  // A "~" must be followed by 0 or 1, so "/a~1b" passes and "/a~2" fails. The empty string passes,
  // while a non-empty one has to start with "/".
  static const Regex json_pointer("^(?:/(?:[^~/]|~0|~1)*)*$");
  static const Regex time("(?i)^(\\d\\d):(\\d\\d):(\\d\\d)(\\.\\d+)?(z|[+-]\\d\\d(:?\\d\\d)?)?$");
  // Not anchored at the start: it only asks whether a time ends in a zone, which the time pattern
  // leaves optional.
  static const Regex zone("(?i)(z|[+-]\\d\\d(:?\\d\\d)?)$");
  static const Regex scheme("(?i)^[a-z][a-z0-9+.\\-]*$");
  static const Regex weeks("(?i)^\\d+W$");
  static const Regex date_part("(?i)^(\\d+Y)?(\\d+M)?(\\d+D)?$");
  static const Regex time_part("(?i)^(\\d+H)?(\\d+M)?(\\d+S)?$");
  const std::pair<std::string_view, const Regex *> all[] = {{"uuid", &uuid},
                                                            {"byte", &byte},
                                                            {"email", &email},
                                                            {"uri-template", &uri_template},
                                                            {"json-pointer", &json_pointer},
                                                            {"time", &time},
                                                            {"zone", &zone},
                                                            {"scheme", &scheme},
                                                            {"weeks", &weeks},
                                                            {"date-part", &date_part},
                                                            {"time-part", &time_part}};
  for (const auto &[name, re] : all)
    if (name == which)
      return *re;
  // A name without a row in the table above lands here and gets the uuid pattern, so a new pattern
  // needs its row before a caller can name it.
  return uuid;
}

bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool date_ok(std::string_view s) {
  // The length is tested first, so the fixed positions below exist, and the digit tests come
  // before std::stoi, which throws on text without a number.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s.substr(0, 4)) ||
      !digits(s.substr(5, 2)) || !digits(s.substr(8, 2)))
    return false;
  const int y = std::stoi(std::string(s.substr(0, 4)));
  const int m = std::stoi(std::string(s.substr(5, 2)));
  const int d = std::stoi(std::string(s.substr(8, 2)));
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1)
    return false;
  // February gains a day in leap years: 2023-02-29 is refused as 29 > 28, 2024-02-29 passes as 29
  // <= 28 + 1, and 1900 stays at 28 because it divides by 100 but not by 400.
  return d <= days[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

bool time_ok(std::string_view s) {
  std::optional<std::array<int, 3>> parts;
  pattern("time").for_each_match(s, [&](Regex::Groups g) {
    if (parts || g.size() < 4 || !g[1] || !g[2] || !g[3])
      return;
    // \d also takes other scripts' digits: those are no time of day.
    auto num = [&](std::size_t i) {
      const std::string_view t = s.substr(g[i]->first, g[i]->second - g[i]->first);
      // 99 lies above the limits for hours, minutes and seconds alike, so a part with foreign
      // digits fails the range test below without a separate flag.
      return digits(t) ? std::stoi(std::string(t)) : 99;
    };
    parts = std::array<int, 3>{num(1), num(2), num(3)};
  });
  // No match leaves parts empty and fails. Second 60 is let through for leap seconds.
  return parts && (*parts)[0] <= 23 && (*parts)[1] <= 59 && (*parts)[2] <= 60;
}

bool date_time_ok(std::string_view s) {
  const std::size_t at = s.find_first_of(" Tt");
  if (at == std::string_view::npos)
    return false;
  const std::string_view date = s.substr(0, at), time = s.substr(at + 1);
  // time_ok accepts a time without a zone, so the zone is demanded separately here:
  // "2024-01-01T10:00:00" fails and the same text with "Z" passes.
  return !date.empty() && !time.empty() && date_ok(date) && time_ok(time) &&
         pattern("zone").search(time);
}

bool ipv4_ok(std::string_view s) {
  if (s.size() > 15)
    return false;
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view p =
        s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    // The order matters: digits and at most three of them are established before std::stoi runs,
    // so it can neither throw nor overflow. A leading zero is refused, so "01" fails while "0"
    // passes.
    if (!digits(p) || p.size() > 3 || (p.size() > 1 && p[0] == '0') ||
        std::stoi(std::string(p)) > 255)
      return false;
    ++parts;
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  return parts == 4;
}

bool ipv6_ok(std::string_view s) {
  // The text is wrapped in brackets for the URL host parser below, so brackets of its own and a
  // "%" zone are turned away first.
  if (s.find_first_of("%[]") != std::string_view::npos)
    return false;
  auto host = url::parse_host("[" + std::string(s) + "]", true);
  return host && host->kind == url::HostKind::ipv6;
}

bool duration_ok(std::string_view s) {
  if (s.size() < 2 || s[0] != 'P')
    return false;
  const std::string_view rest = s.substr(1);
  // Weeks stand alone: "P3W" passes here, but "P1Y3W" fails because the date part has no W.
  if (pattern("weeks").search(rest))
    return true;
  const std::size_t t = rest.find('T');
  if (t == std::string_view::npos)
    return pattern("date-part").search(rest);
  const std::string_view before = rest.substr(0, t), after = rest.substr(t + 1);
  // Both part patterns also match empty text, hence the explicit test: "PT1H" passes with nothing
  // before the T, "P1DT" fails with nothing after it.
  return (before.empty() || pattern("date-part").search(before)) && !after.empty() &&
         pattern("time-part").search(after);
}

bool hostname_ok(std::string_view s) {
  if (s.empty())
    return false;
  // One trailing dot is allowed and not counted in the length. A lone "." becomes empty and fails
  // below.
  if (s.back() == '.')
    s.remove_suffix(1);
  if (s.empty() || s.size() > 253)
    return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view label =
        s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
        return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

bool has_space_or_control(std::string_view s) {
  static const Regex bad("[\\s\\x{0}-\\x{1F}\\x{7F}-\\x{9F}]");
  return bad.search(s);
}

bool uri_ok(std::string_view s, bool relative) {
  if (has_space_or_control(s))
    return false;
  std::string_view rest = s;
  const std::size_t colon = s.find(':');
  if (colon != std::string_view::npos && pattern("scheme").search(s.substr(0, colon)))
    rest = s.substr(colon + 1);
  else if (!relative)
    return false;
  std::string_view examine = rest;
  if (rest.starts_with("//")) {
    const std::string_view after = rest.substr(2);
    const std::size_t end = after.find_first_of("/?#");
    const std::string_view authority = after.substr(0, end);
    const std::size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    examine = host.starts_with('[') && host.find(']') != std::string_view::npos
                  ? (end == std::string_view::npos ? std::string_view() : after.substr(end))
                  : after;
  }
  return examine.find_first_of("\"<>[\\]^`{|}") == std::string_view::npos;
}

bool regex_ok(std::string_view s) { return Regex::javascript(s, "u").has_value(); }

} // namespace

bool schema_format_ok(const Dynamic &instance, std::string_view format) {
  if (instance.is_int() || instance.is_float()) {
    const double v =
        instance.is_int() ? static_cast<double>(instance.as_int()) : instance.as_float();
    // Wholeness goes by value, not by type: the float 3.0 counts as integral, 3.5 does not, and
    // NaN and infinities fail.
    const bool integral = std::isfinite(v) && std::trunc(v) == v;
    if (format == "int32")
      return integral && v >= -2147483648.0 && v <= 2147483647.0;
    if (format == "int64")
      return integral;
    return true;
  }
  if (!instance.is_string())
    return true;
  const std::string_view s = instance.as_string().view();
  if (format == "date")
    return date_ok(s);
  if (format == "time")
    return time_ok(s);
  if (format == "date-time")
    return date_time_ok(s);
  if (format == "ipv4")
    return ipv4_ok(s);
  if (format == "ipv6")
    return ipv6_ok(s);
  if (format == "duration")
    return duration_ok(s);
  if (format == "hostname")
    return hostname_ok(s);
  if (format == "uri" || format == "uri-reference")
    return uri_ok(s, format == "uri-reference");
  if (format == "regex")
    return regex_ok(s);
  for (std::string_view named : {"uuid", "byte", "email", "uri-template", "json-pointer"})
    if (format == named)
      return pattern(named).search(s);
  return true;
}

} // namespace selvor::script::schema
