#pragma once

#include "domain/yaml/yaml_node.h"

#include <optional>
#include <string_view>

namespace selvor::yaml {

// The quick reader for the shape collection files usually have: block mappings and sequences,
// single-line plain and quoted scalars, literal block scalars, `[]` and `{}`, comments. It
// builds the tree the general parser builds (values, styles and positions), and gives nothing
// for any text outside that shape, including every text the general parser refuses: the caller
// then reads it the general way.
std::optional<YamlNode> read_block_document(std::string_view text);

} // namespace selvor::yaml
