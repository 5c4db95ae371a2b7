#pragma once

#include "domain/records/runtime.h"
#include "script/run/script_cache.h"

#include <string>
#include <string_view>

namespace selvor::script {

// A Postman or Bruno script made ready for the engine: translated into Scrivel, with the
// translation's messages and one "no Selvor equivalent: " per Postman member left without one.
// Never fails; what has no translation is marked in the text.
PreparedScript prepare_javascript_script(ScriptSyntax syntax, ScriptKind kind,
                                         std::string_view text);

// Whether a member path the translation left in place ("pm.environment.set") has an
// equivalent.
bool postman_path_has_equivalent(std::string_view path);

} // namespace selvor::script
