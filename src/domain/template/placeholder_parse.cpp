/*
 * Finds the "{{...}}" spans of a text and sorts the inner text of a placeholder into a kind.
 * Parsing cuts the suffix off at the first colon, trims the name and then tries the environment
 * prefix, the date words, the dynamic variables and plain names, in that order. The first match
 * wins, so a variable named "today" is hidden by the date word. The result starts as Invalid, and
 * an early return leaves it so.
 */
#include "domain/dynamic/dynamic_variables.h"
#include "domain/template/template.h"
#include "domain/text/blank.h"

#include <array>
#include <charconv>

namespace selvor {

namespace {

constexpr std::array<DateForm, 16> date_forms{{
    {"{{$today}}", "Today's date"},
    {"{{$yesterday}}", "Yesterday's date"},
    {"{{$tomorrow}}", "Tomorrow's date"},
    {"{{$now}}", "Current date & time"},
    {"{{$7daysago}}", "N days before today"},
    {"{{$7daysafter}}", "N days after today"},
    {"{{$today:mm/dd/yy}}", "Formatted date"},
    {"{{$now:yyyy-mm-dd hh:MM:ss}}", "Formatted date & time"},
    {"{{$now:timestamp}}", "Unix seconds"},
    {"{{$now:timestamp_ms}}", "Unix milliseconds"},
    {"{{$utc.today}}", "UTC date"},
    {"{{$utc.today:iso}}", "UTC ISO 8601 date"},
    {"{{$utc.now}}", "UTC date & time"},
    {"{{$utc.now:iso}}", "UTC ISO 8601 date & time"},
    {"{{$utc.7daysago}}", "N days before today in UTC"},
    {"{{$utc.7daysafter}}", "N days after today in UTC"},
}};

// "3daysago" gives -3, "007daysafter" +7; anything else, or a number past 64 bits, none.
std::optional<std::int64_t> day_count_word(std::string_view word) {
  std::size_t digits = 0;
  while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
    ++digits;
  if (digits == 0)
    return std::nullopt;
  const std::string_view rest = word.substr(digits);
  int sign = 0;
  if (rest == "daysago")
    sign = -1;
  if (rest == "daysafter")
    sign = 1;
  if (sign == 0)
    return std::nullopt;
  std::int64_t n = 0;
  // The input is digits alone, so an error here means the number does not fit. The count is never
  // negative, so applying the sign cannot overflow.
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + digits, n);
  if (ec != std::errc() || ptr != word.data() + digits)
    return std::nullopt;
  return sign * n;
}

} // namespace

std::span<const DateForm> date_form_catalogue() { return date_forms; }

// The first "}}" closes a span, whatever stands between: "{{a{{b}}" is one span from 0 to 8. Spans
// come out in text order and never overlap, which `expand_template` needs to copy the text between
// them.
std::vector<TemplateSpan> find_template_spans(std::string_view text) {
  std::vector<TemplateSpan> spans;
  std::size_t i = 0;
  while (i + 1 < text.size()) {
    if (text[i] == '{' && text[i + 1] == '{') {
      // Without a closing pair after this point no later opener can be closed either, so the scan
      // ends.
      const std::size_t close = text.find("}}", i + 2);
      if (close == std::string_view::npos)
        break;
      spans.push_back({i, close + 2, false});
      i = close + 2;
    } else {
      ++i;
    }
  }
  return spans;
}

ParsedPlaceholder parse_placeholder(std::string_view inner) {
  ParsedPlaceholder p;
  std::string_view name_part = inner;
  if (const auto colon = inner.find(':'); colon != std::string_view::npos) {
    name_part = inner.substr(0, colon);
    p.suffix = std::string(inner.substr(colon + 1));
  }
  const std::string_view name = trim_unicode(name_part);

  if (name.size() >= 4 && name.starts_with("env.")) {
    const std::string_view rest = trim_unicode(name.substr(4));
    // A bare "{{env.}}" names nothing and stays Invalid.
    if (rest.empty())
      return p;
    p.kind = PlaceholderKind::EnvironmentQualified;
    p.name = std::string(rest);
    return p;
  }

  // The dollar sign is optional for date words, so "$utc.today" and "utc.today" parse alike.
  std::string_view word = name.starts_with('$') ? name.substr(1) : name;
  bool utc = false;
  if (word.size() >= 4 && word.starts_with("utc.")) {
    utc = true;
    word.remove_prefix(4);
  }
  const auto date = [&](std::int64_t offset) {
    p.kind = PlaceholderKind::Date;
    p.day_offset = offset;
    p.utc = utc;
    return p;
  };
  if (word == "now") {
    p.kind = PlaceholderKind::Now;
    p.utc = utc;
    return p;
  }
  if (word == "today")
    return date(0);
  if (word == "tomorrow")
    return date(1);
  if (word == "yesterday")
    return date(-1);
  if (const auto n = day_count_word(word))
    return date(*n);

  if (is_dynamic_variable(name)) {
    p.kind = PlaceholderKind::Dynamic;
    p.name = std::string(name);
    return p;
  }
  // What cannot be a variable name stays Invalid, so that braces in ordinary content are left as
  // written: in {{"a":1}} the part before the colon contains quotes.
  if (name.empty() || name.starts_with('$') || contains_unicode_white_space(name) ||
      name.find_first_of("\"'{}") != std::string_view::npos) {
    return p;
  }
  p.kind = PlaceholderKind::Variable;
  p.name = std::string(name);
  return p;
}

} // namespace selvor
