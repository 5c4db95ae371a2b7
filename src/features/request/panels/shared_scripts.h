#pragma once

#include "domain/records/runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::panels {

// "collection|tests", "<folder id>|before-request": what `skip_inherited` holds.
std::string shared_script_skip_key(const std::optional<std::string> &folder_id, ScriptKind kind);

// The first six lines of a script, carriage returns before line feeds dropped.
std::vector<std::string_view> script_preview_lines(std::string_view code);

} // namespace selvor::panels
