#pragma once

#include "base/error.h"
#include "domain/yaml/yaml_node.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace selvor::yaml {

// Reading errors are selvor::Error values: the message, and where known the path of keys
// (`place`) and the position.

// The position of a mark, none for a node made in code (line 0).
std::optional<TextPosition> position_of(const YamlMark &mark);

Error yaml_error_from_message(std::string message);
template <typename... Args>
Error yaml_error_from_message(fmt::format_string<Args...> format, Args &&...args) {
  return yaml_error_from_message(fmt::format(format, std::forward<Args>(args)...));
}
Error yaml_error_from_text(std::string text);
// Any error shown as text becomes a message without position.
template <typename E> Error yaml_error_from_display(const E &error) {
  return yaml_error_from_message(error.text());
}

// The kind and, for scalars, the value found: `string "x"`, `integer \`5\``, `sequence`.
std::string found_text(const YamlNode &node);
// "invalid type: <found>, expected <expected>"
Error invalid_type(const YamlNode &found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
Error invalid_value(const YamlNode &found, std::string_view expected);
Error duplicate_field(std::string_view key);
Error missing_field(std::string_view key);

inline constexpr std::string_view more_than_one_document =
    "deserializing from YAML containing more than one document is not supported";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
inline constexpr std::string_view repetition_limit = "repetition limit exceeded";

} // namespace selvor::yaml
