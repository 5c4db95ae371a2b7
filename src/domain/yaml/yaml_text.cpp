/*
 * Turns a YAML value into text in several forms that differ mainly in how they treat tags, lists
 * and mappings. The simpler functions hand such values on: value_to_text sends them to debug_text,
 * and yaml_scalar_text sends them to yaml_block_text, which runs the YAML writer. A missing value
 * gives an empty text, and so does a writer error, so a caller cannot tell either from an empty
 * string.
 */
#include "domain/yaml/yaml_text.h"

#include "domain/text/ascii.h"

#include "domain/yaml/yaml_writer.h"

#include <fmt/format.h>

namespace selvor::yaml {
namespace {} // namespace

std::string yaml_value_text(const YamlNode *value) {
  if (!value || value->is_tagged()) {
    return {};
  }
  switch (value->kind) {
  case YamlKind::string:
    return value->text;
  case YamlKind::mapping:
    // Only a `content` entry that is a string counts: {content: 5} gives an empty text.
    if (const auto *content = value->find("content"); content && content->is_string()) {
      return content->text;
    }
    return {};
  case YamlKind::boolean:
    return value->boolean ? "true" : "false";
  case YamlKind::integer:
  case YamlKind::floating:
    return number_text(*value);
  default:
    return {};
  }
}

std::string yaml_block_text(const YamlNode *value) {
  if (!value || (value->is_null() && !value->is_tagged())) {
    return {};
  }
  // Returned as it is, without the trimming below, so spaces and line breaks at the ends of a
  // string survive.
  if (value->is_string() && !value->is_tagged()) {
    return value->text;
  }
  auto text = yaml_document_text(*value);
  if (!text) {
    return {};
  }
  std::string_view view = *text;
  while (view.starts_with("---\n")) {
    view.remove_prefix(4);
  }
  return std::string(trim_ascii(view, " \t\r\n"));
}

std::string yaml_scalar_text(const YamlNode *value) {
  if (!value) {
    return {};
  }
  if (!value->is_tagged()) {
    switch (value->kind) {
    case YamlKind::null:
      return {};
    case YamlKind::boolean:
      return value->boolean ? "true" : "false";
    case YamlKind::integer:
    case YamlKind::floating:
      return number_text(*value);
    case YamlKind::string:
      return value->text;
    default:
      break;
    }
  }
  return yaml_block_text(value);
}

std::string debug_text(const YamlNode &value) {
  if (value.is_tagged()) {
    // The copy loses its tag so that the recursive call reaches the switch; with the tag kept, the
    // call would come back here without end.
    YamlNode inner = value;
    inner.tag.clear();
    return fmt::format("TaggedValue {{ tag: {}, value: {} }}", value.tag, debug_text(inner));
  }
  switch (value.kind) {
  case YamlKind::null:
    return "Null";
  case YamlKind::boolean:
    return fmt::format("Bool({})", value.boolean ? "true" : "false");
  case YamlKind::integer:
  case YamlKind::floating:
    return fmt::format("Number({})", number_text(value));
  case YamlKind::string: {
    std::string out = "String(\"";
    // Only quotes, backslashes and line breaks are escaped: a"b becomes a\"b, while a tab goes
    // through as it is.
    for (char c : value.text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    return out + "\")";
  }
  case YamlKind::sequence: {
    std::string out = "Sequence [";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      out += (i ? ", " : "") + debug_text(value.items[i]);
    }
    return out + "]";
  }
  case YamlKind::mapping: {
    std::string out = "Mapping {";
    for (std::size_t i = 0; i < value.entries.size(); ++i) {
      out += (i ? ", " : "") + debug_text(value.entries[i].key) + ": " +
             debug_text(value.entries[i].value);
    }
    return out + "}";
  }
  }
  return {};
}

std::string value_to_text(const YamlNode *value) {
  if (!value) {
    return {};
  }
  if (value->is_tagged() || value->is_sequence() || value->is_mapping()) {
    return debug_text(*value);
  }
  return yaml_scalar_text(value);
}

} // namespace selvor::yaml
