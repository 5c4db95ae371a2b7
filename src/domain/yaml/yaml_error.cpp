/*
 * Words the errors of YAML reading. The invalid_* builders describe the offending node through
 * found_text, and the error builders all end in yaml_error_from_message, which wraps the finished
 * text. None of them attaches a position; position_of converts a mark separately.
 */
#include "domain/yaml/yaml_error.h"

#include "domain/text/excerpt.h"

namespace selvor::yaml {

std::optional<TextPosition> position_of(const YamlMark &mark) {
  if (mark.line == 0) {
    return std::nullopt;
  }
  return TextPosition{mark.line, mark.column};
}

// Takes finished text, so braces in it stay literal; the template overload formats first and then
// calls this one.
Error yaml_error_from_message(std::string message) { return Error(std::move(message)); }

Error yaml_error_from_text(std::string text) { return yaml_error_from_message(std::move(text)); }

namespace {

// Escapes the excerpt, not the full value, so taking the excerpt cannot split an escape pair.
// Control characters other than newline, tab and carriage return pass through as they are.
std::string quoted_text(std::string_view value) {
  const std::string text = message_excerpt(value);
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
  // Checked before the kind, so a tagged integer is reported by its tag and not its number.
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
    return "string " + quoted_text(node.text);
  case YamlKind::sequence:
    return "sequence";
  case YamlKind::mapping:
    return "map";
  }
  return "value";
}

Error invalid_type(const YamlNode &found, std::string_view expected) {
  return yaml_error_from_message("invalid type: {}, expected {}", found_text(found), expected);
}

Error invalid_value(const YamlNode &found, std::string_view expected) {
  return yaml_error_from_message("invalid value: {}, expected {}", found_text(found), expected);
}

Error duplicate_field(std::string_view key) {
  return yaml_error_from_message("duplicate field `{}`", key);
}

Error missing_field(std::string_view key) {
  return yaml_error_from_message("missing field `{}`", key);
}

} // namespace selvor::yaml
