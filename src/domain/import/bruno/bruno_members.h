#pragma once

#include "domain/import/import_rows.h"
#include "domain/json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lenient readers of foreign documents' members: an absent member and one of an unexpected
// type read alike. `json_bool_member` is beside the row readers.
namespace selvor::import {

// true/false, a number (non-zero is true), or a text "true", "yes", "on", "1", "false", "no",
// "off", "0" (trimmed, any case); none otherwise.
std::optional<bool> json_value_bool(const JsonValue &value);
// The member as the importers show text; empty when absent.
std::string json_text_member(const JsonValue &object, std::string_view key);
// A non-negative integer number, or a text of digits with one optional "+".
std::optional<std::uint64_t> json_u64_member(const JsonValue &object, std::string_view key);
// The member's elements; none when it is absent or not an array.
const std::vector<JsonValue> &json_array_member(const JsonValue &object, std::string_view key);
// The member when the value is an object holding it, else none.
const JsonValue *json_member(const JsonValue &object, std::string_view key);
// The object at a path of members, each step an object; none when a step is missing.
const JsonValue *json_object_path(const JsonValue &object,
                                  std::initializer_list<std::string_view> keys);

} // namespace selvor::import
