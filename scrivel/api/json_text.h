#pragma once

#include "scrivel/types/dynamic.h"

#include <string>

namespace scrivel {

class ScriptMap;

// Appends the value as JSON text, without white space. The text is always valid JSON:
// NaN and infinities become null, characters and other non-JSON values become strings, and a
// value met again through a shared cell (a cycle) is written as null.
void value_to_json_text(std::string &out, const Dynamic &v);
void map_to_json_text(std::string &out, const ScriptMap &m);

} // namespace scrivel
