#pragma once

#include "domain/records/runtime.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace selvor::domain::script {

// One row of the script editor's help: what is inserted, how it is called, one line of help.
struct ScriptHelpEntry {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
  std::uint8_t kind = 0; // 0 function, 1 property
};

// The help rows of a script in `syntax`, for the before-request phase or for the
// after-response and tests phases, in display order.
std::span<const ScriptHelpEntry> script_help_table(ScriptSyntax syntax, bool before_request);

} // namespace selvor::domain::script
