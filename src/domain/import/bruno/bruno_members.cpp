/*
 * Reads values out of JSON whose shape is not guaranteed, giving an empty result in place of an
 * error. Member lookups go through json_member, which checks that the value is an object before
 * searching it, so callers can chain reads without testing types first. Returned pointers and
 * references point into the caller's document, which must outlive them.
 */
#include "domain/import/bruno/bruno_members.h"

#include "domain/import/bru/bru_blocks.h"
#include "domain/import/import_ops.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <charconv>
#include <cstdlib>

namespace selvor::import {

std::optional<bool> json_value_bool(const JsonValue &value) {
  switch (value.type()) {
  case JsonValue::Type::boolean:
    return value.as_bool();
  case JsonValue::Type::number:
    return std::strtod(value.text().c_str(), nullptr) != 0;
  case JsonValue::Type::string: {
    const std::string text = ascii_lower(trim_unicode(value.text()));
    if (text == "true" || text == "yes" || text == "on" || text == "1")
      return true;
    if (text == "false" || text == "no" || text == "off" || text == "0")
      return false;
    return std::nullopt;
  }
  default:
    return std::nullopt;
  }
}

const JsonValue *json_member(const JsonValue &object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

const JsonValue *json_object_path(const JsonValue &object,
                                  std::initializer_list<std::string_view> keys) {
  // With no keys the loop does not run and the object itself is returned.
  const JsonValue *at = &object;
  for (const std::string_view key : keys) {
    at = json_member(*at, key);
    if (!at)
      return nullptr;
  }
  return at;
}

std::string json_text_member(const JsonValue &object, std::string_view key) {
  const JsonValue *value = json_member(object, key);
  return value ? json_value_text(*value) : std::string();
}

std::optional<std::uint64_t> json_u64_member(const JsonValue &object, std::string_view key) {
  const JsonValue *value = json_member(object, key);
  if (!value)
    return std::nullopt;
  if (value->type() == JsonValue::Type::number) {
    const std::string &text = value->text();
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Requires the whole text to be consumed: for "1e3" the parse stops after the 1, so the value
    // falls through to the floating-point reading.
    if (error == std::errc() && end == text.data() + text.size())
      return n;
    // "1e3" and "7.0" are integers written another way.
    char *stop = nullptr;
    const double d = std::strtod(text.c_str(), &stop);
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. The round trip rejects fractions: 7.5 casts to 7, which differs, while 7.0
    // passes.
    if (d >= 0 && d < 18446744073709551616.0 &&
        d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
    return std::nullopt;
  }
  if (value->is_string())
    return bru_unsigned(value->text());
  return std::nullopt;
}

const std::vector<JsonValue> &json_array_member(const JsonValue &object, std::string_view key) {
  // Static, so the returned reference stays valid when there is no array to refer to.
  static const std::vector<JsonValue> none;
  const JsonValue *value = json_member(object, key);
  return value && value->is_array() ? value->items() : none;
}

} // namespace selvor::import
