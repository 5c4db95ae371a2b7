#pragma once

#include "domain/records/runtime.h"

#include <optional>
#include <string>
#include <string_view>

namespace selvor::postman_script {

// Why a Scrivel translation of a script of `from` syntax would not run as a Scrivel script
// with the same results, or none when it would.
std::optional<std::string> scrivel_translation_gap(std::string_view scrivel_text, ScriptSyntax from,
                                                   ScriptKind kind);

} // namespace selvor::postman_script
