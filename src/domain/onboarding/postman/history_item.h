#pragma once

#include "domain/json/value.h"
#include "domain/yaml/yaml_node.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvor::onboarding {

// Postman collection rows (v2.1) of a history entry's row array: "key", "value", "src",
// "type" and "description" copied, "disabled": true for a row whose "enabled" is false.
JsonValue postman_history_rows(const JsonValue *rows);

// Milliseconds since 1970 of an RFC 3339 date-time (0 before 1970); none when it is none.
std::optional<std::int64_t> rfc3339_millis(std::string_view text);

// One entry of Postman's request history as a collection item, or none when it lacks its URL,
// method, time or headers. `now_ms` and `new_id` stand in for an unreadable time and a
// missing id.
std::optional<JsonValue> history_entry_to_item(const JsonValue &entry, std::int64_t now_ms,
                                               const std::string &new_id);

// As above with the clock's time and a fresh version-7 UUID.
std::optional<JsonValue> history_entry_to_item(const JsonValue &entry);

// (name, folder) of one entry of a Bruno workspace file's "collections" list; a relative path
// is taken from the folder of the workspace file.
std::optional<std::pair<std::string, std::filesystem::path>>
workspace_collection_entry(const yaml::YamlNode &entry,
                           const std::filesystem::path &workspace_folder);

} // namespace selvor::onboarding
