#pragma once

#include "domain/yaml/yaml_node.h"

#include <string>

namespace selvor::yaml {

// Texts of a YAML value from a collection file; none of them fails. A null pointer is a
// missing value.

// A string itself; a mapping's string `content`; booleans and numbers as printed; else empty.
std::string yaml_value_text(const YamlNode *value);
// Null empty, scalars as printed, other values (and tagged ones) as YAML text.
std::string yaml_scalar_text(const YamlNode *value);
// A string itself; other values rendered as YAML, document markers removed, trimmed.
std::string yaml_block_text(const YamlNode *value);
// As `yaml_scalar_text` for scalars; lists, mappings and tagged values get a rendering that
// names their kind.
std::string value_to_text(const YamlNode *value);
// "Bool(true)", "String(\"x\")", "Sequence [...]": the debug form used in messages.
std::string debug_text(const YamlNode &value);

} // namespace selvor::yaml
