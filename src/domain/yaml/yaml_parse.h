#pragma once

#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_node.h"

#include <expected>
#include <string_view>

namespace selvor::yaml {

// The one parse entry for YAML text. The text must hold at most one document: none (empty
// text, only comments) gives a null node written as nothing, a second one fails. Nesting is
// limited to 128 levels and aliases are followed a bounded number of times.
//
// `parse_yaml_text` keeps every mapping entry as written, for record reading that checks its
// own keys; `parse_yaml_document` is the node tree: repeated keys and integers wider than
// 64 bits fail.
// `had_document`, when given, tells an empty text apart from an empty document ("---").
std::expected<YamlNode, Error> parse_yaml_text(std::string_view text, bool *had_document = nullptr);
std::expected<YamlNode, Error> parse_yaml_document(std::string_view text);

// `parse_yaml_text` without the quick reader of usual documents (`read_block_document`):
// the general parser alone, which that reader must agree with.
std::expected<YamlNode, Error> parse_yaml_events(std::string_view text,
                                                 bool *had_document = nullptr);

// Checks a tree made by `parse_yaml_text` as `parse_yaml_document` would.
std::expected<void, Error> check_document_tree(const YamlNode &node);

inline constexpr std::size_t max_nesting = 128;

} // namespace selvor::yaml
