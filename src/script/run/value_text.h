#pragma once

#include "base/error.h"
#include "scrivel/types/dynamic.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::script {

// The plain text of a value: strings as they are, JsNull "null", unit empty, floats in
// shortest decimal form without exponent, anything else by its display text.
std::string script_value_to_text(const scrivel::Dynamic &v);
// Shortest decimal digits of a float that read back the same, never in exponent form.
std::string plain_float_text(double x);
// JavaScript's text of a number ("1e+21", "NaN", "Infinity").
std::string js_number_to_string(double x);

bool js_truthy_value(const scrivel::Dynamic &v) noexcept;
bool script_values_deep_equal(const scrivel::Dynamic &a, const scrivel::Dynamic &b);

std::string script_value_to_json_text(const scrivel::Dynamic &v);

// Parses one JSON document (only white space may follow), within the JSON reader's nesting
// bound. JSON null becomes JsNull when js_null_for_null is set, unit otherwise. None when the
// text is no JSON or nests deeper.
// How deep a JSON text a script reads (node reads far deeper; no script's data nests so).
inline constexpr std::size_t script_json_nesting_limit = 1000;
// How parse_json_document's message for a deeper text begins.
inline constexpr std::string_view json_too_deep_prefix = "JSON.parse of JSON nested deeper than ";
std::optional<scrivel::Dynamic> parse_json_to_script(std::string_view text, bool js_null_for_null);
// The same; a failure is the strict reader's message with its place.
std::expected<scrivel::Dynamic, Error> parse_json_document(std::string_view text,
                                                           bool js_null_for_null);

// The first text of a value when it is a string (through a shared cell).
const scrivel::ImmutableString *string_of(const scrivel::Dynamic &v) noexcept;

} // namespace selvor::script
