/*
 * Converts a parsed YAML tree into a JSON value by walking it depth first, and stops at the first
 * node JSON cannot hold. Numbers are passed on as text, with json_float_text choosing between
 * plain and exponent notation for floating ones.
 */
#include "domain/yaml/yaml_json.h"

#include "base/try.h"
#include "domain/yaml/yaml_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace selvor::yaml {
namespace {

std::expected<JsonValue, Error> to_json(const YamlNode &node) {
  if (node.is_tagged()) {
    return std::unexpected(invalid_type(node, "any valid JSON value"));
  }
  switch (node.kind) {
  case YamlKind::null:
    return JsonValue();
  case YamlKind::boolean:
    return JsonValue::boolean(node.boolean);
  case YamlKind::integer:
    // Refused rather than cut down to a number that differs from the one written.
    if (node.wide) {
      return std::unexpected(yaml_error_from_message("JSON number out of range"));
    }
    if (node.negative) {
      return JsonValue::number(std::to_string(node.as_i64()));
    }
    return JsonValue::number(std::to_string(node.magnitude));
  case YamlKind::floating:
    // JSON has no NaN or infinity, so they become null instead of failing the document.
    if (!std::isfinite(node.floating)) {
      return JsonValue();
    }
    return JsonValue::number(json_float_text(node.floating));
  case YamlKind::string:
    return JsonValue::string(node.text);
  case YamlKind::sequence: {
    auto array = JsonValue::array();
    for (const auto &item : node.items) {
      array.items().push_back(SELVOR_TRY(to_json(item)));
    }
    return array;
  }
  case YamlKind::mapping: {
    auto object = JsonValue::object();
    auto &members = object.members();
    for (const auto &entry : node.entries) {
      if (!entry.key.is_scalar()) {
        return std::unexpected(invalid_type(entry.key, "a string key"));
      }
      auto value = SELVOR_TRY(to_json(entry.value));
      // A repeated name keeps its first place but takes the last value: a: 1, b: 2, a: 3 gives a:
      // 3, b: 2. The scan is linear, so the cost grows with the square of the member count.
      auto same = std::find_if(members.begin(), members.end(),
                               [&](const JsonMember &m) { return m.name == entry.key.text; });
      if (same != members.end()) {
        same->value = std::move(value);
      } else {
        members.push_back({entry.key.text, std::move(value)});
      }
    }
    return object;
  }
  }
  return JsonValue();
}

} // namespace

// Needs a finite value, since the text is split at the exponent's "e"; to_json filters out the
// others first.
std::string json_float_text(double value) {
  // The shortest digits and their exponent, from the scientific form "d.ddde±x".
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double,
  // about 24 characters at most.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') {
      digits += c;
    }
  }
  // One digit must stay, so that zero still prints, as "0.0".
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
  // value = 0.digits × 10^point
  const int point = std::atoi(std::string(sci.substr(e + 1)).c_str()) + 1;
  // For 12.5 the form is 1.25e+01, giving digits "125", point 2 and count 3.
  const int count = static_cast<int>(digits.size());
  constexpr int max_point = 15;
  constexpr int min_point = -4;
  // Whole numbers keep ".0" to stay recognisable as floating: 1500 has digits "15" and point 4, so
  // two zeros are added.
  if (count <= point && point <= max_point) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else if (0 < point && point <= max_point) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (min_point < point && point <= 0) {
    // 0.00125 has point -2, so two zeros come before "125". The smallest power of ten written this
    // way is 0.0001.
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    // Reached from 1e15 upwards and below 0.0001.
    out += digits[0];
    if (count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    const int exponent = point - 1;
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    // Pads the exponent to at least two digits, as in "1.5e-07".
    if (magnitude < 10) {
      out += '0';
    }
    out += std::to_string(magnitude);
  }
  return out;
}

std::expected<JsonValue, Error> yaml_node_to_json(const YamlNode &node) { return to_json(node); }

std::expected<JsonValue, Error> parse_yaml_as_json(std::string_view text) {
  auto node = SELVOR_TRY(parse_yaml_text(text));
  return to_json(node);
}

} // namespace selvor::yaml
