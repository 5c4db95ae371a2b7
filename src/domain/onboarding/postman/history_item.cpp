/*
 * Turns entries of Postman's request history into collection items, and entries of a workspace
 * list into a name and a folder. A history entry is checked first and refused if a needed member
 * is absent. Its time is then parsed to milliseconds, and its row arrays are rewritten into the
 * shape that collections use. Optional parts such as the body and auth are added only when their
 * type fits. The code keeps no state, and one overload reads the clock and makes an id while the
 * other takes both as arguments.
 */
#include "domain/onboarding/postman/history_item.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/uuid/uuid.h"

#include <chrono>

#include <charconv>

namespace selvor::onboarding {
namespace {

JsonValue object(std::vector<JsonMember> members) { return JsonValue::object(std::move(members)); }

// Reads exactly n decimal digits from the front of `text`. The view advances only on success, but
// `out` may hold a partial number after a failure, so callers must drop it then. The callers ask
// for at most four digits, which cannot overflow an int.
bool read_digits(std::string_view &text, std::size_t n, int &out) {
  if (text.size() < n)
    return false;
  out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    out = out * 10 + (text[i] - '0');
  }
  text.remove_prefix(n);
  return true;
}

// Consumes one character if it is any of `chars`, so "Tt " accepts three different separators. An
// empty view fails before text[0] is touched.
bool expect(std::string_view &text, std::string_view chars) {
  if (text.empty() || chars.find(text[0]) == std::string_view::npos)
    return false;
  text.remove_prefix(1);
  return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Counts the year from March, so a leap day falls at the end of its year. January 1970 becomes
  // month 10 of 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates toward zero, so 399 is subtracted from a negative year to round down.
  // January of year 0 becomes y = -1, which gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

std::optional<std::int64_t> rfc3339_millis(std::string_view t) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!read_digits(t, 4, year) || !expect(t, "-") || !read_digits(t, 2, month) || !expect(t, "-") ||
      !read_digits(t, 2, day) || !expect(t, "Tt ") || !read_digits(t, 2, hour) || !expect(t, ":") ||
      !read_digits(t, 2, minute) || !expect(t, ":") || !read_digits(t, 2, second))
    return std::nullopt;
  static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes month_days. Second 60 is let through for leap seconds
  // and counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 ||
      day > month_days[month - 1] + (month == 2 && leap(year) ? 1 : 0) || hour > 23 ||
      minute > 59 || second > 60)
    return std::nullopt;
  std::int64_t millis = 0;
  if (!t.empty() && t[0] == '.') {
    t.remove_prefix(1);
    std::size_t n = 0;
    // Digits past the third are read but add nothing, because scale falls 100, 10, 1, 0. Thus ".5"
    // gives 500 and ".1239" gives 123. A dot with no digit after it is refused.
    std::int64_t scale = 100;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') {
      millis += (t[n] - '0') * scale;
      scale /= 10;
      ++n;
    }
    if (n == 0)
      return std::nullopt;
    t.remove_prefix(n);
  }
  std::int64_t offset_minutes = 0;
  // A Z is consumed here and leaves the offset at zero. Text with neither a Z nor a signed offset
  // is refused.
  if (expect(t, "Zz")) {
  } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    const int sign = t[0] == '-' ? -1 : 1;
    t.remove_prefix(1);
    int oh = 0, om = 0;
    if (!read_digits(t, 2, oh) || !expect(t, ":") || !read_digits(t, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset_minutes = sign * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  // Trailing text makes the whole value invalid.
  if (!t.empty())
    return std::nullopt;
  // The offset is subtracted to get UTC: 1970-01-01T01:00:00+01:00 gives 3600 - 60 * 60 = 0.
  const std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 +
                               minute * 60 + second - offset_minutes * 60;
  const std::int64_t ms = seconds * 1000 + millis;
  return ms < 0 ? 0 : ms;
}

JsonValue postman_history_rows(const JsonValue *rows) {
  std::vector<JsonValue> out;
  if (!rows || !rows->is_array())
    return JsonValue::array();
  for (const JsonValue &row : rows->items()) {
    // Rows that are not objects are dropped, while an object with none of the known members still
    // yields an empty row.
    if (!row.is_object())
      continue;
    std::vector<JsonMember> members;
    for (const char *name : {"key", "value", "src", "type"})
      if (const JsonValue *v = row.find(name); v && !v->is_null())
        members.push_back({name, *v});
    if (const JsonValue *v = row.find("description"); v && v->is_string())
      members.push_back({"description", *v});
    // Only a boolean false disables a row; a missing "enabled" or one of another type leaves it
    // active.
    if (const JsonValue *enabled = row.find("enabled");
        enabled && enabled->type() == JsonValue::Type::boolean && !enabled->as_bool())
      members.push_back({"disabled", JsonValue::boolean(true)});
    out.push_back(object(std::move(members)));
  }
  return JsonValue::array(std::move(out));
}

std::optional<JsonValue> history_entry_to_item(const JsonValue &entry, std::int64_t now_ms,
                                               const std::string &new_id) {
  if (!entry.is_object())
    return std::nullopt;
  const JsonValue *created = entry.find("createdAt"), *url = entry.find("url"),
                  *method = entry.find("method"), *headers = entry.find("headerData");
  // `headers` need only be present. If it is not an array, postman_history_rows turns it into an
  // empty list.
  if (!created || !created->is_string() || !url || !url->is_string() || !method ||
      !method->is_string() || !headers)
    return std::nullopt;
  const std::string raw(trim_unicode(url->text()));
  if (raw.empty())
    return std::nullopt;
  // Both sources are held at zero or above, so the item's time is never negative.
  const std::int64_t time = rfc3339_millis(created->text()).value_or(now_ms < 0 ? 0 : now_ms);
  const JsonValue *id = entry.find("id");

  std::vector<JsonMember> request{
      {"method", JsonValue::string(ascii_upper(method->text()))},
      {"url", object({{"raw", JsonValue::string(raw)},
                      {"query", postman_history_rows(entry.find("queryParams"))},
                      {"variable", postman_history_rows(entry.find("pathVariableData"))}})},
      {"header", postman_history_rows(headers)}};
  const JsonValue *mode = entry.find("dataMode"), *data = entry.find("data");
  if (mode && mode->is_string() && data) {
    const JsonValue *options = entry.find("dataOptions");
    const std::string &m = mode->text();
    // Stays empty for a mode not handled below, and the request then gets no "body" member.
    // "params" becomes "formdata" and "binary" becomes "file".
    std::optional<JsonValue> body;
    if (m == "urlencoded")
      body = object(
          {{"mode", JsonValue::string("urlencoded")}, {"urlencoded", postman_history_rows(data)}});
    else if (m == "params" || m == "formdata")
      body = object(
          {{"mode", JsonValue::string("formdata")}, {"formdata", postman_history_rows(data)}});
    else if (m == "raw")
      body = object({{"mode", JsonValue::string("raw")},
                     {"raw", JsonValue::string(data->is_string() ? data->text() : "")},
                     {"options", options ? *options : JsonValue()}});
    else if (m == "graphql")
      body = object({{"mode", JsonValue::string("graphql")}, {"graphql", *data}});
    else if (m == "file" || m == "binary")
      body = object({{"mode", JsonValue::string("file")}, {"file", *data}});
    if (body)
      request.push_back({"body", std::move(*body)});
  }
  // Only an object: a null or text auth would reach the Postman reader as an auth of no type.
  if (const JsonValue *auth = entry.find("auth"); auth && auth->is_object())
    request.push_back({"auth", *auth});

  // An id that is text is kept as it is, even when empty; new_id replaces one that is missing or
  // of another type.
  return object({{"id", JsonValue::string(id && id->is_string() ? id->text() : new_id)},
                 {"name", JsonValue::string(raw)},
                 {"time", JsonValue::number(std::to_string(time))},
                 {"request", object(std::move(request))}});
}

std::optional<JsonValue> history_entry_to_item(const JsonValue &entry) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // Time-ordered, as the other ids the program makes for new records.
  return history_entry_to_item(entry, now, uuid_v7());
}

std::optional<std::pair<std::string, std::filesystem::path>>
workspace_collection_entry(const yaml::YamlNode &entry,
                           const std::filesystem::path &workspace_folder) {
  if (!entry.is_mapping())
    return std::nullopt;
  const yaml::YamlNode *name = entry.find("name"), *path = entry.find("path");
  if (!name || !name->is_string() || !path || !path->is_string())
    return std::nullopt;
  // Both values are trimmed before the empty test, so a name or path of blanks alone is refused.
  const std::string n(trim_unicode(name->text)), p(trim_unicode(path->text));
  if (n.empty() || p.empty())
    return std::nullopt;
  const std::filesystem::path folder(p);
  // With workspace folder /w, "api" becomes /w/api. The path is not normalised, so a ".." stays in
  // it, and nothing here checks that the folder exists.
  return std::make_pair(n, folder.is_absolute() ? folder : workspace_folder / folder);
}

} // namespace selvor::onboarding
