#pragma once

#include "script/run/run_state.h"
#include "scrivel/types/dynamic.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvor::script {

// A value as stored variable text and the type it reads back as.
std::pair<std::string, VarType> script_value_to_var_text(const scrivel::Dynamic &v);
// The same for a JavaScript script's value: undefined is kept as undefined.
std::pair<std::string, VarType> js_value_to_var_text(const scrivel::Dynamic &v);
// js: JSON null reads as JsNull (scripts of JavaScript origin), else as unit.
scrivel::Dynamic typed_text_to_value(std::string_view text, VarType type, bool js);
// A missing variable: unit for js, else the empty text.
scrivel::Dynamic stored_var_to_value(const std::optional<std::pair<std::string, VarType>> &stored,
                                     bool js);
// A copy without the map entries whose value is unit, at any depth; array items stay.
scrivel::Dynamic drop_undefined_deep(const scrivel::Dynamic &v);

} // namespace selvor::script
