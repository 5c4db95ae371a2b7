#pragma once

#include "domain/opencollection/oc_records.h"
#include "domain/yaml/yaml_error.h"

#include <expected>
#include <string_view>

namespace selvor::opencollection {

// Reading from a file's text ("stream reading"): scalars are taken as written, errors carry
// the path of keys and the line and column. Exactly one document; a second one fails.
std::expected<OcRequestFile, Error> request_file_from_text(std::string_view text);
std::expected<CollectionRoot, Error> collection_root_from_text(std::string_view text);
std::expected<FolderFile, Error> folder_file_from_text(std::string_view text);
std::expected<RequestDefaultsFile, Error> request_defaults_file_from_text(std::string_view text);
std::expected<OcEnvironmentFile, Error> environment_file_from_text(std::string_view text);

// Reading from an already parsed node ("node reading"): scalars must have the field's YAML
// kind; errors carry no position.
std::expected<OcRequestFile, Error> request_file_from_yaml(const YamlNode &node);

} // namespace selvor::opencollection
