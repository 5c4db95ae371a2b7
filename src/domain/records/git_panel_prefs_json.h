#pragma once

#include "domain/json/error.h"
#include "domain/json/value.h"
#include "domain/records/git_panel_prefs.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

// Every key optional, absent ones at their defaults.
JsonResult<void> read_into(JsonReader &reader, GitPanelPrefs &out);
// The same rules on a value git sync has already parsed.
JsonResult<GitPanelPrefs> git_panel_prefs_from_value(const JsonValue &value);
// Keeps each member of an object that did not read whole that reads on its own.
void salvage_git_panel_prefs(const JsonValue &object, GitPanelPrefs &prefs,
                             std::vector<std::string> &dropped, std::string_view prefix);

// All 18 keys.
void write_value(JsonWriter &writer, const GitPanelPrefs &prefs);

} // namespace selvor
