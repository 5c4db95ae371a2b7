/*
 * Reads records, lists, enumerations and basic types from a JSON reader, and writes some of them
 * back. The struct and list readers walk the container and call back once per field or element;
 * the callback must consume exactly that one value, or the walk loses its place. The first error
 * ends a read and is passed up, so an output may be left partly filled.
 */
#include "domain/json/fields.h"

#include "base/try.h"
#include "domain/text/excerpt.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace selvor {

// The number of fields stands for "not found", so callers must compare with it before using the
// result as an index.
std::size_t JsonStruct::field_id(std::string_view key) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].key == key)
      return i;
  return fields.size();
}

// Accepts a struct as an object with named fields or as an array holding the fields in the order
// of `spec`. Reordering the fields of a spec therefore changes what the array form means.
JsonResult<void> read_struct(JsonReader &reader, const JsonStruct &spec,
                             const std::function<JsonResult<void>(std::size_t)> &read_field) {
  const std::size_t n = spec.fields.size();
  const auto next = SELVOR_TRY(reader.peek());
  if (next == JsonReader::Next::object) {
    SELVOR_TRY(reader.begin_object());
    std::vector<bool> seen(n, false);
    while (auto key = SELVOR_TRY(reader.next_key())) {
      const std::size_t id = spec.field_id(*key);
      // Unknown names are skipped together with their value and may repeat without an error.
      if (id == n) {
        SELVOR_TRY(reader.skip_value());
        continue;
      }
      // Checked before the value is read, so a repeated field never overwrites the first one.
      if (seen[id])
        return std::unexpected(reader.error(fmt::format("duplicate field `{}`", *key)));
      seen[id] = true;
      SELVOR_TRY(read_field(id));
    }
    // Fields that are absent but not required get no callback, so the target keeps whatever it
    // held before. Of several missing fields, the first in `spec` is reported.
    for (std::size_t i = 0; i < n; ++i)
      if (spec.fields[i].required && !seen[i])
        return std::unexpected(reader.error(fmt::format("missing field `{}`", spec.fields[i].key)));
    return {};
  }
  if (next == JsonReader::Next::array) {
    SELVOR_TRY(reader.begin_array());
    std::size_t count = 0;
    // Stops after n elements without asking for another, which leaves the closing bracket to
    // end_array. When next_element reports the end early, the array is already closed and
    // end_array must not be called.
    while (count < n) {
      if (!SELVOR_TRY(reader.next_element()))
        break;
      SELVOR_TRY(read_field(count));
      ++count;
    }
    if (count == n)
      return reader.end_array();
    // A short array is fine if only optional fields are cut off. With three fields and `[1]`,
    // `count` is 1: fields 1 and 2 are checked, and a required one gives "invalid length 1,
    // expected struct … with 3 elements".
    for (std::size_t i = count; i < n; ++i)
      if (spec.fields[i].required)
        return std::unexpected(
            reader.error(fmt::format("invalid length {}, expected struct {} with {} element{}",
                                     count, spec.name, n, n == 1 ? "" : "s")));
    return {};
  }
  return std::unexpected(reader.invalid_type(fmt::format("struct {}", spec.name)));
}

// An empty list succeeds without calling `read_element`; elements read before an error are not
// undone here.
JsonResult<void> read_list(JsonReader &reader,
                           const std::function<JsonResult<void>()> &read_element) {
  SELVOR_TRY(reader.begin_array());
  while (SELVOR_TRY(reader.next_element()))
    SELVOR_TRY(read_element());
  return {};
}

// The wording depends on how many names are known: two are joined by "or", three give "expected
// one of `a`, `b`, `c`". Only the text from the input is passed through message_excerpt; the known
// names are printed in full.
std::string unknown_variant_message(std::string_view text,
                                    std::span<const std::string_view> texts) {
  if (texts.empty())
    return fmt::format("unknown variant `{}`, there are no variants", message_excerpt(text));
  if (texts.size() == 1)
    return fmt::format("unknown variant `{}`, expected `{}`", message_excerpt(text), texts[0]);
  if (texts.size() == 2)
    return fmt::format("unknown variant `{}`, expected `{}` or `{}`", message_excerpt(text),
                       texts[0], texts[1]);
  std::string list;
  for (std::size_t i = 0; i < texts.size(); ++i)
    list += fmt::format("{}`{}`", i == 0 ? "" : ", ", texts[i]);
  return fmt::format("unknown variant `{}`, expected one of {}", message_excerpt(text), list);
}

// Returns an index into `texts`, so the order of that list is part of the contract with the
// caller.
JsonResult<std::size_t> read_variant(JsonReader &reader, std::span<const std::string_view> texts) {
  // The comparison is exact, including case, and is shared by both spellings so that they give the
  // same error.
  auto match = [&](const std::string &text) -> JsonResult<std::size_t> {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text)
        return i;
    return std::unexpected(reader.error(unknown_variant_message(text, texts)));
  };
  const auto next = SELVOR_TRY(reader.peek());
  if (next == JsonReader::Next::string) {
    const std::string text = SELVOR_TRY(reader.read_string());
    return match(text);
  }
  if (next == JsonReader::Next::end)
    return std::unexpected(reader.error("EOF while parsing a value"));
  if (next != JsonReader::Next::object)
    return std::unexpected(reader.peek_error("expected value"));
  // The object {"name": null} is the settings document's second spelling of an enumeration;
  // every record reads its enumerations with this one reader, so all of them take it.
  SELVOR_TRY(reader.begin_object());
  // The member name is the variant's name: text ending here is the end of input, any other
  // value than a string stands where a name was expected. An empty object has nothing to read.
  switch (SELVOR_TRY(reader.peek())) {
  case JsonReader::Next::string:
    break;
  case JsonReader::Next::end:
    return std::unexpected(reader.error("EOF while parsing a value"));
  case JsonReader::Next::other:
    return std::unexpected(reader.peek_error("expected value"));
  default:
    return std::unexpected(reader.invalid_type("variant identifier"));
  }
  const auto key = SELVOR_TRY(reader.next_key());
  // The name is matched before its value is looked at, so an unknown name is reported even if the
  // value is wrong as well.
  const std::size_t index = SELVOR_TRY(match(*key));
  if (!SELVOR_TRY(reader.read_null()))
    return std::unexpected(reader.invalid_type("unit variant"));
  // Does two jobs: it reads past the closing brace and refuses a second member, as in `{"a": null,
  // "b": null}`.
  if (SELVOR_TRY(reader.next_key()))
    return std::unexpected(reader.error("expected `}`"));
  return index;
}

JsonResult<void> read_into(JsonReader &reader, std::string &out) {
  out = SELVOR_TRY(reader.read_string());
  return {};
}

JsonResult<void> read_into(JsonReader &reader, bool &out) {
  out = SELVOR_TRY(reader.read_bool());
  return {};
}

JsonResult<void> read_into(JsonReader &reader, std::uint16_t &out) {
  // The reader is given the limit, so 65536 is meant to fail there instead of wrapping to 0, and
  // the cast below loses nothing.
  const std::uint64_t value = SELVOR_TRY(reader.read_unsigned(UINT16_MAX, "u16"));
  out = static_cast<std::uint16_t>(value);
  return {};
}

JsonResult<void> read_into(JsonReader &reader, std::uint32_t &out) {
  const std::uint64_t value = SELVOR_TRY(reader.read_unsigned(UINT32_MAX, "u32"));
  out = static_cast<std::uint32_t>(value);
  return {};
}

JsonResult<void> read_into(JsonReader &reader, std::uint64_t &out) {
  out = SELVOR_TRY(reader.read_unsigned(UINT64_MAX, "u64"));
  return {};
}

JsonResult<void> read_into(JsonReader &reader, std::int64_t &out) {
  out = SELVOR_TRY(reader.read_signed("i64"));
  return {};
}

JsonResult<void> read_into(JsonReader &reader, float &out) {
  const double value = SELVOR_TRY(reader.read_double("f32"));
  // Beyond the float range the nearest float is the largest one.
  constexpr double max = std::numeric_limits<float>::max();
  // The clamp has to come before the cast: 1e39 becomes about 3.4e38 and keeps its sign if
  // negative. Values inside the range are only rounded to float precision.
  out = static_cast<float>(std::clamp(value, -max, max));
  return {};
}

JsonResult<void> read_into(JsonReader &reader, std::vector<std::string> &out) {
  // Cleared first, so the result replaces the old content; after an error it holds the elements
  // read up to that point.
  out.clear();
  return read_list(reader, [&]() -> JsonResult<void> {
    std::string text = SELVOR_TRY(reader.read_string());
    out.push_back(std::move(text));
    return {};
  });
}

// A pair is an array of exactly two strings, name first. `["Accept"]` fails with "invalid length
// 1", and end_array is left to deal with anything after the second string.
JsonResult<void> read_into(JsonReader &reader, HeaderPair &out) {
  SELVOR_TRY(reader.begin_array("a tuple of size 2"));
  std::string *parts[] = {&out.name, &out.value};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!SELVOR_TRY(reader.next_element()))
      return std::unexpected(
          reader.error(fmt::format("invalid length {}, expected a tuple of size 2", i)));
    *parts[i] = SELVOR_TRY(reader.read_string());
  }
  return reader.end_array();
}

JsonResult<void> read_into(JsonReader &reader, std::vector<HeaderPair> &out) {
  out.clear();
  return read_list(reader, [&]() -> JsonResult<void> {
    HeaderPair pair;
    SELVOR_TRY(read_into(reader, pair));
    out.push_back(std::move(pair));
    return {};
  });
}

JsonResult<void> read_into(JsonReader &reader, TextMap &out) {
  out.clear();
  SELVOR_TRY(reader.begin_object());
  while (auto key = SELVOR_TRY(reader.next_key())) {
    std::string value = SELVOR_TRY(reader.read_string());
    // A repeated key is no error here, unlike in read_struct: `{"a":"1","a":"2"}` leaves a with 2.
    out.insert_or_assign(std::move(*key), std::move(value));
  }
  return {};
}

std::string compact_text(const JsonValue &value) {
  JsonWriter w(JsonLayout::compact);
  w.value(value);
  return w.take();
}

void write_value(JsonWriter &w, const TextMap &map) {
  w.begin_object();
  for (const auto &[key, value] : map) {
    w.key(key);
    w.string(value);
  }
  w.end_object();
}

void write_value(JsonWriter &w, bool value) { w.boolean(value); }

void write_value(JsonWriter &w, const std::vector<std::string> &texts) {
  w.begin_array();
  for (const std::string &text : texts)
    w.string(text);
  w.end_array();
}

void write_value(JsonWriter &w, const HeaderPair &pair) {
  w.begin_array();
  w.string(pair.name);
  w.string(pair.value);
  w.end_array();
}

// Pairs stay in sequence and repeated names are kept, which an object keyed by name could not
// guarantee.
void write_value(JsonWriter &w, const std::vector<HeaderPair> &pairs) {
  w.begin_array();
  for (const HeaderPair &pair : pairs)
    write_value(w, pair);
  w.end_array();
}

} // namespace selvor
