#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <string>
#include <string_view>

namespace selvor::script {

enum class JsonWrite : std::uint8_t { written, nothing, circular, too_deep, failed };

// JSON.stringify of a value, appended to `out`: undefined and functions vanish from objects and
// become null in arrays, non-finite numbers are null, keys in JavaScript order without `__js_`
// keys. `unit` is the indent unit (empty: compact), `current` the indentation so far. A value
// that holds itself through a shared cell is `circular`; nesting past 1000 levels `too_deep`.
// With a call context, an object's own `toJSON` function gives what is written in its place
// (`failed`, with `error` set, when it throws). A replacer is JSON.stringify's: a function
// (called only with a call context) or an array of the keys to write.
JsonWrite json_stringify_value(const scrivel::Dynamic &value, std::string_view unit,
                               std::string_view current, std::string &out,
                               const scrivel::CallContext *ctx = nullptr,
                               scrivel::EvalErrorPtr *error = nullptr,
                               const scrivel::Dynamic *replacer = nullptr);
std::string json_quote_string(std::string_view text);
// The JavaScript error a failed write raises ("TypeError: Converting circular structure ...").
std::string json_write_error_text(JsonWrite result);

} // namespace selvor::script
