#pragma once

#include "domain/yaml/yaml_node.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace selvor::yaml {

// A reading error: the message, and where known the path of keys and the position.
struct YamlError {
  std::string message;
  std::string path;
  std::optional<YamlMark> mark;

  // "path: message at line L column C", each part only when known.
  std::string text() const;
  friend bool operator==(const YamlError &, const YamlError &) = default;
};

YamlError yaml_error_from_message(std::string message);
template <typename... Args>
YamlError yaml_error_from_message(fmt::format_string<Args...> format, Args &&...args) {
  return yaml_error_from_message(fmt::format(format, std::forward<Args>(args)...));
}
YamlError yaml_error_from_text(std::string text);
// Any error shown as text becomes a message without position.
template <typename E> YamlError yaml_error_from_display(const E &error) {
  return yaml_error_from_message(error.text());
}

// The kind and, for scalars, the value found: `string "x"`, `integer \`5\``, `sequence`.
std::string found_text(const YamlNode &node);
// "invalid type: <found>, expected <expected>"
YamlError invalid_type(const YamlNode &found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
YamlError invalid_value(const YamlNode &found, std::string_view expected);
YamlError duplicate_field(std::string_view key);
YamlError missing_field(std::string_view key);

inline constexpr std::string_view more_than_one_document =
    "deserializing from YAML containing more than one document is not supported";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
inline constexpr std::string_view repetition_limit = "repetition limit exceeded";

} // namespace selvor::yaml
