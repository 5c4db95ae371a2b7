/*
 * Helpers for turning foreign exports into this program's records: text of JSON values, content
 * types and raw formats, unique names and ids, and merging of rows. Most are independent of each
 * other. Names are the exception, as both the renaming pass over a finished result and
 * unique_import_name rely on without_byte_order_marks. The set of used names and the id counter
 * carry state from one call to the next, so one import should keep using the same ones.
 */
#include "domain/import/import_ops.h"

#include "domain/json/writer.h"
#include "domain/opencollection/request_read.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace selvor::importing {
namespace {

// Integers as written; a number with a fraction or an exponent in the shortest form that reads
// back to the same value ("1.50" gives 1.5, "1e2" gives 100).
std::string json_number_text(const std::string &text) {
  // Integers never pass through a double, which would round long ones: 12345678901234567890 keeps
  // all its digits.
  if (text.find_first_of(".eE") == std::string::npos)
    return text;
  double value = 0;
  // The whole text must be read and the value be finite; otherwise, as with "1e999", the text is
  // returned as written.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return text;
  return fmt::format("{}", value);
}

} // namespace

// Strings come out without quotes, null as empty text, and arrays and objects as compact JSON.
// Wrappers are peeled to any depth: {"content":{"content":5}} gives "5".
std::string json_value_text(const JsonValue &value) {
  const JsonValue *v = &value;
  // Exports wrap some values as {"content": ...}; the text is the wrapped value's.
  while (v->is_object())
    if (const JsonValue *content = v->find("content"))
      v = content;
    else
      break;
  switch (v->type()) {
  case JsonValue::Type::null:
    return {};
  case JsonValue::Type::boolean:
    return v->as_bool() ? "true" : "false";
  case JsonValue::Type::number:
    return json_number_text(v->text());
  case JsonValue::Type::string:
    return v->text();
  case JsonValue::Type::array:
  case JsonValue::Type::object:
    break;
  }
  JsonWriter w(JsonLayout::compact);
  w.value(*v);
  return w.take();
}

RequestItem finish_imported_request(std::string id, std::string name, RequestState request) {
  // No derived texts are kept on the entry: fingerprints, path label, curl text and search key
  // are computed from the request wherever they are needed, so none can go stale.
  RequestItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.request = std::move(request);
  return item;
}

// The first matching row wins, even when its value is empty; no value at all means that there is
// no such row.
std::optional<std::string> find_content_type(const std::vector<KeyValue> &headers) {
  for (const KeyValue &row : headers)
    if (iequals_ascii(row.key, "content-type"))
      return row.value;
  return std::nullopt;
}

void ensure_content_type(std::vector<KeyValue> &headers, std::string_view value) {
  opencollection::ensure_content_type(headers, value);
}

// Parameters are cut off first, so "application/problem+json; charset=utf-8" ends with "json". The
// "text/" test stands last because "text/xml" must be xml. An unknown type gives no format and
// leaves the choice to the caller.
std::optional<RawFormat> raw_format_for_content_type(std::string_view content_type) {
  std::string type = ascii_lower(content_type);
  if (const auto semicolon = type.find(';'); semicolon != std::string::npos)
    type.resize(semicolon);
  const std::string_view t = trim_unicode(type);
  if (t.ends_with("json"))
    return RawFormat::json;
  if (t.ends_with("xml"))
    return RawFormat::xml;
  if (t.find("sparql") != std::string_view::npos)
    return RawFormat::sparql;
  if (t.starts_with("text/"))
    return RawFormat::text;
  return std::nullopt;
}

// Returns a view into the argument, so the name must outlive it. The loop takes off repeated
// marks.
std::string_view without_byte_order_marks(std::string_view name) {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  while (name.starts_with(mark))
    name.remove_prefix(mark.size());
  return name;
}

void drop_name_byte_order_marks(ImportResult &result) {
  // A name made only of marks stays as it is, since stripping would leave it empty. The new string
  // is built before the assignment because rest still points into name.
  auto drop = [](std::string &name) {
    if (const auto rest = without_byte_order_marks(name);
        !rest.empty() && rest.size() < name.size())
      name = std::string(rest);
  };
  for (auto &c : result.collections) {
    drop(c.name);
    for (auto &env : c.environments)
      drop(env.name);
  }
  for (auto &env : result.environments)
    drop(env.name);
  if (result.globals)
    drop(result.globals->name);
}

// Records the name it returns, so "Users" asked for three times gives "Users", "Users_1" and
// "Users_2". Each candidate is checked again, so a "Users_1" that is already taken is passed over.
std::string unique_import_name(std::set<std::string, std::less<>> &used, std::string_view base) {
  base = without_byte_order_marks(base);
  const std::string stem = is_blank(base) ? std::string("Untitled") : std::string(base);
  std::string candidate = stem;
  for (std::uint64_t n = 1; used.contains(candidate); ++n)
    candidate = fmt::format("{}_{}", stem, n);
  used.insert(candidate);
  return candidate;
}

// A match replaces the entire row, spelling of the key included, but keeps its position. Only the
// first match is replaced. Additions see those made before them, so of two with the same key the
// later one stays.
void upsert_key_values(std::vector<KeyValue> &rows, std::vector<KeyValue> additions) {
  for (KeyValue &addition : additions) {
    auto same = std::find_if(rows.begin(), rows.end(), [&](const KeyValue &row) {
      return iequals_ascii(row.key, addition.key);
    });
    if (same != rows.end())
      *same = std::move(addition);
    else
      rows.push_back(std::move(addition));
  }
}

// Works like upsert_key_values, except that keys must match exactly: "Host" and "host" are two
// variables.
void upsert_env_vars(std::vector<EnvVar> &rows, std::vector<EnvVar> additions) {
  for (EnvVar &addition : additions) {
    auto same = std::find_if(rows.begin(), rows.end(),
                             [&](const EnvVar &row) { return row.key == addition.key; });
    if (same != rows.end())
      *same = std::move(addition);
    else
      rows.push_back(std::move(addition));
  }
}

// One counter serves every kind, so no number is handed out twice by the same object.
std::string ImportIds::next(std::string_view kind) {
  return fmt::format("import-{}-{}", kind, ++last_);
}

} // namespace selvor::importing
