#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::yaml {

// Where a node starts in its text, counted from 1; 0 when the node was built in memory.
struct YamlMark {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

enum class YamlKind : std::uint8_t { null, boolean, integer, floating, string, sequence, mapping };

// How a scalar was written, or how it should be written.
enum class ScalarStyle : std::uint8_t { any, plain, single_quoted, double_quoted, literal, folded };

struct YamlEntry;

// One node of a YAML document. Scalars keep both their resolved value and the text and style
// they were written with: record reading from text looks at how a value was written, reading
// from a node tree at what it resolved to.
struct YamlNode {
  YamlKind kind = YamlKind::null;
  ScalarStyle style = ScalarStyle::any;
  bool boolean = false;
  // Integers: magnitude and sign; `wide` when the value needs more than 64 bits.
  bool negative = false;
  bool wide = false;
  std::uint64_t magnitude = 0;
  double floating = 0;
  // The scalar's text as written (for strings: the string).
  std::string text;
  // A tag other than the core schema's, e.g. "!custom"; empty when none.
  std::string tag;
  std::vector<YamlNode> items;
  std::vector<YamlEntry> entries;
  YamlMark mark;

  static YamlNode null_value();
  static YamlNode string_value(std::string text, ScalarStyle style = ScalarStyle::any);
  static YamlNode bool_value(bool value);
  static YamlNode int_value(std::int64_t value);
  static YamlNode uint_value(std::uint64_t value);
  // An overload, not an `= {}` default: a default argument builds the vector where YamlEntry is
  // still incomplete, which clang refuses.
  static YamlNode sequence_value();
  static YamlNode sequence_value(std::vector<YamlNode> items);
  static YamlNode mapping_value();

  bool is_null() const { return kind == YamlKind::null; }
  bool is_string() const { return kind == YamlKind::string; }
  bool is_mapping() const { return kind == YamlKind::mapping; }
  bool is_sequence() const { return kind == YamlKind::sequence; }
  bool is_scalar() const { return kind != YamlKind::sequence && kind != YamlKind::mapping; }
  bool is_tagged() const { return !tag.empty(); }
  // A scalar written as nothing at all (an empty value after a key, or an empty document).
  bool is_empty_plain() const;
  // Whether the integer fits the signed or unsigned 64-bit range.
  bool fits_i64() const;
  bool fits_u64() const;
  std::int64_t as_i64() const;

  // Mapping access: the value of the first entry whose key is the string `key`, or null.
  const YamlNode *find(std::string_view key) const;
  YamlNode *find(std::string_view key);
  // Sets `key` in place when present, else appends it.
  void set(std::string_view key, YamlNode value);
  // Removes `key`; the last entry moves into its place.
  void remove_moving_last(std::string_view key);
  // Removes `key`; the other entries keep their order.
  void remove(std::string_view key);

  friend bool operator==(const YamlNode &a, const YamlNode &b);
};

struct YamlEntry {
  YamlNode key;
  YamlNode value;
  friend bool operator==(const YamlEntry &, const YamlEntry &) = default;
};

// The number as the writer prints it: decimal integers, shortest round-trip floats.
std::string number_text(const YamlNode &node);

} // namespace selvor::yaml
