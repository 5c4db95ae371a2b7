#pragma once

#include "domain/records/runtime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// What translating one imported script into Scrivel would need of the user. Importers keep
// scripts in their own syntax and use this only for the report.
struct ScriptMeasure {
  std::uint64_t scripts = 0;
  std::uint64_t attention_lines = 0;
  std::vector<std::string> notes;
  bool operator==(const ScriptMeasure &) const = default;
};

// Given by the script host (the domain cannot translate); absent, scripts count as clean.
using ScriptMeasurer = std::function<ScriptMeasure(ScriptSyntax syntax, std::string_view text)>;

// One script measured, or counted as clean when there is no measurer; blank text counts 0.
ScriptMeasure measure_script(const ScriptMeasurer &measurer, ScriptSyntax syntax,
                             std::string_view text);

} // namespace selvor::importing
