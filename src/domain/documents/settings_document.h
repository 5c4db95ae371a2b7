#pragma once

#include "domain/documents/envelope.h"
#include "domain/json/value.h"
#include "domain/records/settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Field index 0 to 26 in declared order, 27 for a key the document does not know.
std::size_t settings_field_id(std::string_view key);

JsonResult<void> read_into(JsonReader &reader, SettingsDocument &out);
void write_value(JsonWriter &writer, const SettingsDocument &settings);

// Strict: any error refuses the whole document.
DocumentResult<SettingsDocument> read_settings_document(std::string_view text);
// Pretty, all 27 keys, a final line feed.
std::string write_settings_document(const SettingsDocument &settings);

// What start-up makes of `settings.json`.
struct SettingsLoad {
  // Every member that reads on its own is kept; the others stay at their defaults.
  SettingsDocument document;
  // Why the file did not read whole.
  std::optional<DocumentFailure> failure;
  // The members that could not be kept, as "key: message".
  std::vector<std::string> dropped;

  // A file that did not read whole holds what the user may still want: the next save must not
  // replace it without keeping its bytes.
  bool preserve_file() const { return failure.has_value(); }
};

// Reads the settings, keeping every member that can be kept when the whole does not read.
// A document of another kind or schema version keeps nothing.
SettingsLoad load_settings_document(std::string_view text);

// The value git sync stores: the portable preferences over the defaults, everything else
// (onboarding flags, sync schedule, git panel ...) at its default.
SettingsDocument portable_settings(const SettingsDocument &settings);
JsonValue settings_to_value(const SettingsDocument &settings);
JsonResult<SettingsDocument> settings_from_value(const JsonValue &value);

} // namespace selvor
