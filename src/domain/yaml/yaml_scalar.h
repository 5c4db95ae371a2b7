#pragma once

#include "domain/yaml/yaml_node.h"

#include <optional>
#include <string_view>

namespace selvor::yaml {

bool is_null_spelling(std::string_view text);
std::optional<bool> bool_from_spelling(std::string_view text);

// The integer forms of the core schema (decimal, 0x, 0o, 0b, with signs); 007 is no integer.
// Fills kind, sign, magnitude and `wide` of `out`.
bool parse_integer(std::string_view text, YamlNode &out);
// .inf, -.inf, .nan and finite decimal numbers.
std::optional<double> parse_float(std::string_view text);
// A scalar whose text, after an optional sign, is "0" and more digits only.
bool is_leading_zero_form(std::string_view text);

// The node that a plain scalar resolves to; `text` and `style` are kept on it.
YamlNode resolve_plain(std::string_view text);

// Whether `text`, written plain, would read back as something other than that text.
bool reads_as_non_string(std::string_view text);

} // namespace selvor::yaml
