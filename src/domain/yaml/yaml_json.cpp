#include "domain/yaml/yaml_json.h"

#include "base/try.h"
#include "domain/yaml/yaml_parse.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace selvor::yaml {
namespace {

std::expected<nlohmann::ordered_json, YamlError> to_json(const YamlNode &node) {
  if (node.is_tagged()) {
    return std::unexpected(invalid_type(node, "any valid JSON value"));
  }
  switch (node.kind) {
  case YamlKind::null:
    return nullptr;
  case YamlKind::boolean:
    return node.boolean;
  case YamlKind::integer:
    if (node.wide) {
      return std::unexpected(yaml_error_from_message("JSON number out of range"));
    }
    if (node.negative) {
      return node.as_i64();
    }
    return node.magnitude;
  case YamlKind::floating:
    if (!std::isfinite(node.floating)) {
      return nullptr;
    }
    return node.floating;
  case YamlKind::string:
    return node.text;
  case YamlKind::sequence: {
    auto array = nlohmann::ordered_json::array();
    for (const auto &item : node.items) {
      auto value = to_json(item);
      if (!value) {
        return value;
      }
      array.push_back(std::move(*value));
    }
    return array;
  }
  case YamlKind::mapping: {
    auto object = nlohmann::ordered_json::object();
    for (const auto &entry : node.entries) {
      if (!entry.key.is_scalar()) {
        return std::unexpected(invalid_type(entry.key, "a string key"));
      }
      auto value = to_json(entry.value);
      if (!value) {
        return value;
      }
      object[entry.key.text] = std::move(*value);
    }
    return object;
  }
  }
  return nullptr;
}

} // namespace

std::expected<nlohmann::ordered_json, YamlError> yaml_node_to_json(const YamlNode &node) {
  return to_json(node);
}

std::expected<nlohmann::ordered_json, YamlError> parse_yaml_as_json(std::string_view text) {
  auto node = SELVOR_TRY(parse_yaml_text(text));
  return to_json(node);
}

} // namespace selvor::yaml
