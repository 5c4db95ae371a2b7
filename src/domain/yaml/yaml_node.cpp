/*
 * Builds, compares, edits and prints the nodes of a YAML tree. The factory functions set a kind
 * together with the fields that kind uses, and comparison reads just the fields of that kind. An
 * integer is held as a sign and an unsigned magnitude, so the signed and unsigned 64-bit ranges
 * share one form. Mappings are vectors of entries, searched in order by key text.
 */
#include "domain/yaml/yaml_node.h"

#include <double-conversion/double-conversion.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace selvor::yaml {

YamlNode YamlNode::null_value() { return YamlNode{}; }

YamlNode YamlNode::string_value(std::string text, ScalarStyle style) {
  YamlNode node;
  node.kind = YamlKind::string;
  node.style = style;
  node.text = std::move(text);
  return node;
}

YamlNode YamlNode::bool_value(bool value) {
  YamlNode node;
  node.kind = YamlKind::boolean;
  node.boolean = value;
  node.text = value ? "true" : "false";
  return node;
}

YamlNode YamlNode::int_value(std::int64_t value) {
  YamlNode node;
  node.kind = YamlKind::integer;
  node.negative = value < 0;
  // Negating after the cast to unsigned keeps the lowest value in range: -2^63 gives the magnitude
  // 2^63, which no signed 64-bit integer can hold.
  node.magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  node.text = std::to_string(value);
  return node;
}

YamlNode YamlNode::uint_value(std::uint64_t value) {
  YamlNode node;
  node.kind = YamlKind::integer;
  node.magnitude = value;
  node.text = std::to_string(value);
  return node;
}

YamlNode YamlNode::sequence_value() {
  YamlNode node;
  node.kind = YamlKind::sequence;
  return node;
}

YamlNode YamlNode::sequence_value(std::vector<YamlNode> items) {
  YamlNode node;
  node.kind = YamlKind::sequence;
  node.items = std::move(items);
  return node;
}

YamlNode YamlNode::mapping_value() {
  YamlNode node;
  node.kind = YamlKind::mapping;
  return node;
}

bool YamlNode::is_empty_plain() const {
  return kind == YamlKind::null && tag.empty() && text.empty() &&
         (style == ScalarStyle::plain || style == ScalarStyle::any);
}

bool YamlNode::fits_i64() const {
  if (kind != YamlKind::integer || wide) {
    return false;
  }
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: magnitude 2^63 fits as -2^63 but not as a positive
  // number.
  return negative ? magnitude <= max + 1 : magnitude <= max;
}

bool YamlNode::fits_u64() const { return kind == YamlKind::integer && !wide && !negative; }

// Needs fits_i64 to hold, since nothing is checked here. For -5 the magnitude 5 becomes 2^64 - 5,
// which the cast turns into -5.
std::int64_t YamlNode::as_i64() const {
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

const YamlNode *YamlNode::find(std::string_view key) const {
  for (const auto &entry : entries) {
    // Only string keys can match, so the integer key 1 is not found by "1".
    if (entry.key.kind == YamlKind::string && entry.key.text == key) {
      return &entry.value;
    }
  }
  return nullptr;
}

YamlNode *YamlNode::find(std::string_view key) {
  return const_cast<YamlNode *>(std::as_const(*this).find(key));
}

void YamlNode::set(std::string_view key, YamlNode value) {
  if (auto *existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries.push_back({string_value(std::string(key)), std::move(value)});
}

void YamlNode::remove_moving_last(std::string_view key) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const YamlEntry &entry) {
    return entry.key.kind == YamlKind::string && entry.key.text == key;
  });
  if (it == entries.end()) {
    return;
  }
  // The last entry must not be moved onto itself. Removing b from a, b, c, d leaves a, d, c.
  if (std::next(it) != entries.end()) {
    *it = std::move(entries.back());
  }
  entries.pop_back();
}

void YamlNode::remove(std::string_view key) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const YamlEntry &entry) {
    return entry.key.kind == YamlKind::string && entry.key.text == key;
  });
  if (it != entries.end()) {
    entries.erase(it);
  }
}

// Style and mark play no part, and neither does the spelling of a number: 0x10 equals 16, but the
// integer 1 differs from the float 1.0. Mappings with the same entries in another order are
// unequal.
bool operator==(const YamlNode &a, const YamlNode &b) {
  if (a.kind != b.kind || a.tag != b.tag) {
    return false;
  }
  switch (a.kind) {
  case YamlKind::null:
    return true;
  case YamlKind::boolean:
    return a.boolean == b.boolean;
  case YamlKind::integer:
    return a.wide || b.wide ? a.text == b.text
                            : a.negative == b.negative && a.magnitude == b.magnitude;
  case YamlKind::floating:
    // NaN never equals itself, yet two .nan nodes must match for a repeated .nan key to be
    // noticed.
    return a.floating == b.floating || (std::isnan(a.floating) && std::isnan(b.floating));
  case YamlKind::string:
    return a.text == b.text;
  case YamlKind::sequence:
    return a.items == b.items;
  case YamlKind::mapping:
    return a.entries == b.entries;
  }
  return false;
}

std::string number_text(const YamlNode &node) {
  if (node.kind == YamlKind::integer) {
    if (node.wide) {
      return node.text;
    }
    std::string text = node.negative && node.magnitude != 0 ? "-" : "";
    text += std::to_string(node.magnitude);
    return text;
  }
  const double value = node.floating;
  if (std::isnan(value)) {
    return ".nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-.inf" : ".inf";
  }
  using double_conversion::DoubleToStringConverter;
  // Decimal exponents from -7 to 16 print in plain digits: 1e16 gives 10000000000000000, while
  // 1e17 gives 1e+17 and 1e-8 stays 1e-8.
  static const DoubleToStringConverter converter(
      DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, ".inf", ".nan", 'e', -7, 17, 0, 0);
  char buffer[64];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  converter.ToShortest(value, &builder);
  std::string text = builder.Finalize();
  // Whole values come out without a point; 5 becomes 5.0 so that it reads back as a float and not
  // as an integer.
  if (text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

} // namespace selvor::yaml
