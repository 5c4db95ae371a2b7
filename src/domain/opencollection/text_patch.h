#pragma once

#include "base/error.h"
#include "domain/yaml/yaml_node.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// In-place editing of collection files: the parsed mapping is changed where a value differs,
// and only the blocks of the changed keys are rewritten in the old text.
namespace selvor::opencollection {

using yaml::YamlNode;

// The top-level mapping of a file: blank text and a null document give an empty mapping.
std::expected<YamlNode, Error> root_mapping_from_text(std::string_view text);

// The mapping under `key`: created at the end when missing, replaced in place when the entry
// holds something else.
YamlNode &mapping_entry(YamlNode &mapping, std::string_view key);

// Sets `key` (in place, or appended), or removes it: the last entry then takes its place.
void set_or_remove_key(YamlNode &mapping, std::string_view key, std::optional<YamlNode> value);

// Rewrites, in `existing`, what changed in the touched top-level keys: entry by entry and item
// by item where the text is block YAML (`old_root`: the mapping `existing` reads as, parsed
// again when not given), else the blocks of those keys (and of the touched `http` sub-keys).
// Every other line stays as it is, line endings included. `unstated_offset`: how far in a new
// block's sequence items go when the file has no sequence to tell.
std::expected<std::string, Error> patch_yaml_text(
    std::string_view existing, const YamlNode &root, const std::vector<std::string> &top_touched,
    const std::vector<std::string> &http_touched,
    std::optional<std::size_t> unstated_offset = std::nullopt, const YamlNode *old_root = nullptr);

// One list item as the writer renders it, its dash `dash` spaces in and the sequences inside it
// `offset` spaces in from their keys; none when it does not render as an item.
std::optional<std::vector<std::string>> render_item_lines(const YamlNode &item, std::size_t dash,
                                                          std::size_t offset = 0);

// How far in from its key a text writes sequence items; none when it has no sequence.
std::optional<std::size_t> text_sequence_offset(std::string_view text);

// A whole new document, an empty line before each top-level section.
std::expected<std::string, Error> render_document_text(const YamlNode &root);

using LineRange = std::pair<std::size_t, std::size_t>;
std::optional<LineRange> find_top_level_block(const std::vector<std::string> &lines,
                                              std::string_view key);
// Puts the items of every sequence `offset` spaces in from their key.
std::vector<std::string> indent_nested_sequences(const std::vector<std::string> &lines,
                                                 std::size_t offset = 2);

} // namespace selvor::opencollection
