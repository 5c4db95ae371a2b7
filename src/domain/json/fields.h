#pragma once

#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/records/enum_text.h"
#include "domain/records/header_pair.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The key table of a record: declared order, and whether an absent key is an error.
struct JsonField {
  std::string_view key;
  bool required = false;
};

struct JsonStruct {
  std::string_view name;
  std::span<const JsonField> fields;

  // Index of the key, or fields.size() for a key the record does not know.
  std::size_t field_id(std::string_view key) const;
};

// Reads a record in object form (keys matched exactly, unknown keys skipped, a repeated key
// "duplicate field", an absent required key "missing field") or in array form (values in
// declared order; too few for the required ones "invalid length", too many "trailing
// characters"). `read_field` reads the value of the field with that index.
JsonResult<void> read_struct(JsonReader &reader, const JsonStruct &spec,
                             const std::function<JsonResult<void>(std::size_t)> &read_field);

// Reads an array, calling `read_element` once per element.
JsonResult<void> read_list(JsonReader &reader,
                           const std::function<JsonResult<void>()> &read_element);

// A string naming one of `texts`, or an object whose one member has that name and null as its
// value. Returns the index.
JsonResult<std::size_t> read_variant(JsonReader &reader, std::span<const std::string_view> texts);
// "unknown variant `x`, expected one of `a`, `b`, `c`" (or "`a` or `b`").
std::string unknown_variant_message(std::string_view text, std::span<const std::string_view> texts);

// Value forms shared by the records.
JsonResult<void> read_into(JsonReader &reader, std::string &out);
JsonResult<void> read_into(JsonReader &reader, bool &out);
JsonResult<void> read_into(JsonReader &reader, std::uint16_t &out);
JsonResult<void> read_into(JsonReader &reader, std::uint32_t &out);
JsonResult<void> read_into(JsonReader &reader, std::uint64_t &out);
JsonResult<void> read_into(JsonReader &reader, std::int64_t &out);
JsonResult<void> read_into(JsonReader &reader, float &out);
JsonResult<void> read_into(JsonReader &reader, std::vector<std::string> &out);
// A two-element array: name, value.
JsonResult<void> read_into(JsonReader &reader, HeaderPair &out);
JsonResult<void> read_into(JsonReader &reader, std::vector<HeaderPair> &out);
// A text map: an object of strings, held (and written) in key byte order; a repeated key's later
// value wins.
using TextMap = std::map<std::string, std::string, std::less<>>;
JsonResult<void> read_into(JsonReader &reader, TextMap &out);
std::string compact_text(const JsonValue &value);

template <class E>
requires requires { EnumTexts<E>::texts; }
JsonResult<void> read_into(JsonReader &reader, E &out) {
  const std::size_t index = SELVOR_TRY(read_variant(reader, enum_texts<E>()));
  out = static_cast<E>(index);
  return {};
}

// Null gives none.
template <class T> JsonResult<void> read_into(JsonReader &reader, std::optional<T> &out) {
  if (SELVOR_TRY(reader.read_null())) {
    out.reset();
    return {};
  }
  T value{};
  SELVOR_TRY(read_into(reader, value));
  out = std::move(value);
  return {};
}

// A list of records, each read by its own read_into.
template <class T> JsonResult<void> read_into(JsonReader &reader, std::vector<T> &out) {
  out.clear();
  return read_list(reader, [&]() -> JsonResult<void> {
    T item{};
    SELVOR_TRY(read_into(reader, item));
    out.push_back(std::move(item));
    return {};
  });
}

// Reads the value of the member with that index (declared order) by its read_into.
template <class... T>
JsonResult<void> read_field_at(JsonReader &reader, std::size_t index, T &...members) {
  JsonResult<void> result;
  std::size_t k = 0;
  ((k++ == index ? (void)(result = read_into(reader, members)) : (void)0), ...);
  return result;
}

// read_struct with one member per field, in declared order, each read by its read_into.
template <class... T>
JsonResult<void> read_record(JsonReader &reader, const JsonStruct &spec, T &...members) {
  return read_struct(reader, spec, [&](std::size_t index) -> JsonResult<void> {
    JsonResult<void> result;
    std::size_t k = 0;
    ((k++ == index ? (void)(result = read_into(reader, members)) : (void)0), ...);
    return result;
  });
}

// A record read by its read_into, as a value.
template <class T> JsonResult<T> read_as(JsonReader &reader) {
  T value{};
  SELVOR_TRY(read_into(reader, value));
  return value;
}

// Reads a whole text as one value with `read`, then requires only white space after it.
template <class T>
JsonResult<T> read_whole(std::string_view text, JsonResult<T> (*read)(JsonReader &),
                         JsonSyntax syntax = JsonSyntax::strict) {
  JsonReader reader(text, syntax);
  T value = SELVOR_TRY(read(reader));
  SELVOR_TRY(reader.finish());
  return value;
}

template <class T> JsonResult<T> read_from_value(const JsonValue &value) {
  const std::string text = compact_text(value);
  JsonReader reader(text);
  auto result = read_as<T>(reader);
  if (!result)
    return std::unexpected(JsonError{std::move(result.error().message)});
  return result;
}

// Writers of the same forms.
inline void write_value(JsonWriter &w, const std::string &text) { w.string(text); }
inline void write_value(JsonWriter &w, const char *text) { w.string(text); }
void write_value(JsonWriter &w, bool value);
inline void write_value(JsonWriter &w, std::uint16_t value) { w.number(value); }
inline void write_value(JsonWriter &w, std::uint32_t value) { w.number(value); }
inline void write_value(JsonWriter &w, std::uint64_t value) { w.number(value); }
inline void write_value(JsonWriter &w, std::int64_t value) { w.number(value); }
inline void write_value(JsonWriter &w, float value) { w.number(value); }
void write_value(JsonWriter &w, const std::vector<std::string> &texts);
void write_value(JsonWriter &w, const HeaderPair &pair);
void write_value(JsonWriter &w, const std::vector<HeaderPair> &pairs);
void write_value(JsonWriter &w, const TextMap &map);

template <class E>
requires requires { EnumTexts<E>::texts; }
void write_value(JsonWriter &w, E value) { w.string(enum_text(value)); }

template <class T> void write_value(JsonWriter &w, const std::optional<T> &value) {
  if (!value)
    w.null();
  else
    write_value(w, *value);
}

template <class T> void write_value(JsonWriter &w, const std::vector<T> &items) {
  w.begin_array();
  for (const T &item : items)
    write_value(w, item);
  w.end_array();
}

// One key and its value.
template <class T> void write_member(JsonWriter &w, std::string_view key, const T &value) {
  w.key(key);
  write_value(w, value);
}

// An object of every field in declared order, none left out.
template <class... T>
void write_record(JsonWriter &w, const JsonStruct &spec, const T &...members) {
  w.begin_object();
  std::size_t k = 0;
  (write_member(w, spec.fields[k++].key, members), ...);
  w.end_object();
}

} // namespace selvor
