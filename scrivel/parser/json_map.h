#pragma once

#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"

#include <expected>
#include <string_view>

namespace scrivel {

class Engine;

// Reads a JSON object text into an object map: the text is parsed as one map literal (keys
// quoted, null as unit) and evaluated. A syntax error keeps its line and position in the text;
// a text that is no object fails with the output-type mismatch.
std::expected<Dynamic, EvalErrorPtr> parse_json_map(Engine &engine, std::string_view text);

} // namespace scrivel
