#pragma once

#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_node.h"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string_view>

namespace selvor::yaml {

// The JSON value of the one YAML (or JSON) document in `text`; key order is kept.
// Callers include <nlohmann/json.hpp> in their .cpp.
std::expected<nlohmann::ordered_json, YamlError> parse_yaml_as_json(std::string_view text);
// The JSON value of a node; tagged nodes and integers wider than 64 bits have none.
std::expected<nlohmann::ordered_json, YamlError> yaml_node_to_json(const YamlNode &node);

} // namespace selvor::yaml
