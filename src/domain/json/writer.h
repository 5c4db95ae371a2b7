#pragma once

#include "domain/json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Pretty: one member or element per line, two spaces per level, ": " after names, "[]" and "{}"
// for empty containers. Compact: no white space at all (the fingerprint form).
enum class JsonLayout : std::uint8_t { pretty, compact };

// Writes one JSON text. Members and elements are separated and indented as they come, so a
// record writer only names keys and values in order.
class JsonWriter {
public:
  explicit JsonWriter(JsonLayout layout = JsonLayout::pretty) : layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void string(std::string_view text);
  void boolean(bool value);
  void null();
  void number(std::uint64_t value);
  void number(std::int64_t value);
  void number(std::uint32_t value) { number(static_cast<std::uint64_t>(value)); }
  void number(std::uint16_t value) { number(static_cast<std::uint64_t>(value)); }
  // Shortest text that reads back as the same float; integral values keep ".0"; a value that is
  // not finite is written null.
  void number(float value);
  void value(const JsonValue &value);

  const std::string &text() const { return out_; }
  std::string take() { return std::move(out_); }

private:
  void before_value();
  void newline_indent();

  JsonLayout layout_;
  std::string out_;
  // Members or elements written so far, per open container.
  std::vector<std::size_t> counts_;
  bool after_key_ = false;
};

// A value read with its comments, written back: two spaces a level, each member and element on
// its own line, the comments where they stood; no line end after the last bracket.
std::string json_text_with_comments(const JsonValue &value);

// The JSON string form: quotes, backslash and control characters escaped; everything else,
// non-ASCII and "/" included, as it is.
void append_json_string(std::string &out, std::string_view text);

} // namespace selvor
