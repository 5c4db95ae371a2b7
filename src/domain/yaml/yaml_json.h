#pragma once

#include "domain/json/value.h"
#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_node.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor::yaml {

// The JSON value of the one YAML (or JSON) document in `text`; key order is kept, a key
// written twice keeps its first place and its last value.
std::expected<JsonValue, Error> parse_yaml_as_json(std::string_view text);
// The JSON value of a node; tagged nodes and integers wider than 64 bits have none.
std::expected<JsonValue, Error> yaml_node_to_json(const YamlNode &node);

// A float as JSON text: the shortest digits that read back the same, in plain notation from
// 1e-4 up to below 1e15 and with an exponent otherwise; integral values keep ".0".
std::string json_float_text(double value);

} // namespace selvor::yaml
