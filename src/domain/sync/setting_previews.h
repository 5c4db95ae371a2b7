#pragma once

#include "domain/json/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// One synced setting as one side of the settings comparison holds it.
struct SettingEntry {
  std::string key;
  JsonValue value;
};

// A setting whose two sides differ, with a short preview of each side (none when the side
// lacks it or its value is not shown).
struct SettingDifference {
  std::string key;
  std::optional<std::string> local_preview;
  std::optional<std::string> remote_preview;
  bool operator==(const SettingDifference &) const = default;
};

// A short text of a synced value; none for secrets (unless revealed), null, arrays, objects
// and texts over 40 characters.
std::optional<std::string> sync_value_preview(const JsonValue &value, std::string_view key,
                                              bool reveal);

// The settings of `keys` whose local and remote values differ, in key order.
std::vector<SettingDifference> changed_setting_previews(const std::vector<std::string> &keys,
                                                        const std::vector<SettingEntry> &local,
                                                        const std::vector<SettingEntry> &remote,
                                                        bool reveal);

} // namespace selvor
