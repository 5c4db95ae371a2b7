#include "domain/yaml/yaml_error.h"

namespace selvor::yaml {

std::string YamlError::text() const {
  std::string out;
  if (!path.empty()) {
    out = path + ": ";
  }
  out += message;
  if (mark && mark->line != 0) {
    out += fmt::format(" at line {} column {}", mark->line, mark->column);
  }
  return out;
}

YamlError yaml_error_from_message(std::string message) {
  return YamlError{std::move(message), {}, {}};
}

YamlError yaml_error_from_text(std::string text) {
  return yaml_error_from_message(std::move(text));
}

namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out + "\"";
}

} // namespace

std::string found_text(const YamlNode &node) {
  if (node.is_tagged()) {
    return "tagged value " + node.tag;
  }
  switch (node.kind) {
  case YamlKind::null:
    return "null";
  case YamlKind::boolean:
    return fmt::format("boolean `{}`", node.boolean ? "true" : "false");
  case YamlKind::integer:
    return fmt::format("integer `{}`", number_text(node));
  case YamlKind::floating:
    return fmt::format("floating point `{}`", number_text(node));
  case YamlKind::string:
    return "string " + quoted(node.text);
  case YamlKind::sequence:
    return "sequence";
  case YamlKind::mapping:
    return "map";
  }
  return "value";
}

YamlError invalid_type(const YamlNode &found, std::string_view expected) {
  return yaml_error_from_message("invalid type: {}, expected {}", found_text(found), expected);
}

YamlError invalid_value(const YamlNode &found, std::string_view expected) {
  return yaml_error_from_message("invalid value: {}, expected {}", found_text(found), expected);
}

YamlError duplicate_field(std::string_view key) {
  return yaml_error_from_message("duplicate field `{}`", key);
}

YamlError missing_field(std::string_view key) {
  return yaml_error_from_message("missing field `{}`", key);
}

} // namespace selvor::yaml
